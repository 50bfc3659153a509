// Registry values kept in a text file of our own, registry.ini in the settings folder.
//
// Format (UTF-8, one entry per line, written whole on every change; a line ends with a line feed,
// a carriage return and a line feed, or a lone carriage return, as editors save it, and is written
// back ending with a line feed):
//
//   ; comment
//   ["HKEY_LOCAL_MACHINE\\SOFTWARE\\KLV6401\\Language"]
//   "Language" = sz "2"
//   "Extra_timeout" = dword 7
//   "Other" = dword_be 7
//
// A key line holds the root key's name (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_USERS, or HKCR, HKCU, HKLM, HKU) and the key's path, quoted. The value
// lines below it belong to it: the quoted value name, "=", the kind and the data. Kinds: sz a
// quoted text, dword a plain 32-bit number, dword_be a big-endian 32-bit number, both in decimal.
// Inside quotes a backslash escapes: \\ \" \n \r \t and \xHH (any byte but 0). Key paths and value
// names match without regard to ASCII case and keep the spelling they were first written with.
// A line that does not read as one of these (a missing quote, an unknown escape, a number too
// large, a control byte other than a tab anywhere in it, comments included) is passed over by
// every read, and so are the value lines after a key line that does not read (a quoted key
// followed by "]" is a key line too), up to the next good key line: they belong to no key, never
// to the key above them. While the store holds such a line, a value that is not
// found reads as "not read", not as missing: it may stand behind the damaged line, and a missing
// password would let anyone in. Rewrites keep such lines as they stand, in their place: a
// damaged line may hold a setting someone can still mend by hand, and it must never cost the
// settings around it. A damaged value line whose name still reads makes that value read as "not
// read" (it is there, but its data cannot be had) until the value is written again; the written
// line then counts, and the damaged one is still kept.
//
// Each write goes to a temporary file in the same folder, flushed to disk and renamed over the
// store, so a crash leaves either the old store or the new one. A write holds an exclusive lock on
// registry.ini.lock beside the store from before it reads the store until the rename: two copies
// of the program writing at once would otherwise each put back the store as it was before the
// other's change. A write waits a few seconds at most for the lock and then fails, the store
// as it was; reads never wait for it.
//
// Only a regular file (or a link to one) is read as the store, opened without waiting: a FIFO or
// a device in its place would hold every read, and the program with it.

#include "platform/wintools/wintools.h"

#include "platform/locks/file_lock.h"
#include "platform/utility/utility.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A damaged value is an unread line whose name reads but not the rest: it is there, yet cannot be
// read, which a caller must be able to tell from a value that was never stored.
enum Kind { KIND_TEXT, KIND_NUMBER, KIND_NUMBER_BIG_ENDIAN, KIND_DAMAGED };

struct Value {
    std::string name;
    Kind kind = KIND_TEXT;
    std::string text;
    uint32_t number = 0;
    bool unread = false;  // a line that did not read, in `text` as it stood
};

// root 0: the lines before the first key, or under a key line that did not read; all unread.
struct Key {
    int root = 0;
    std::string path;  // components joined by single backslashes
    std::vector<Value> values;
};

struct Store {
    std::vector<Key> keys;
    bool damaged = false;  // some line did not read
};

const struct { int root; const char *name, *short_name; } kRoots[] = {
    {WT_KEY_HKCR, "HKEY_CLASSES_ROOT", "HKCR"},
    {WT_KEY_HKCU, "HKEY_CURRENT_USER", "HKCU"},
    {WT_KEY_HKLM, "HKEY_LOCAL_MACHINE", "HKLM"},
    {WT_KEY_HKU, "HKEY_USERS", "HKU"},
};

const char *root_name(int root)
{
    for (const auto &r : kRoots)
        if (r.root == root)
            return r.name;
    return nullptr;
}

std::string folded(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

// "SOFTWARE\\KLV6401\\" and "\\SOFTWARE\\\\KLV6401" name the same key.
std::string normal_path(std::string_view path)
{
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            if (!out.empty())
                out += '\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// ---- reading the file ----

struct Cursor {
    std::string_view s;
    size_t i = 0;
    bool at_end() const { return i >= s.size(); }
    void skip_blanks()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    bool take(char c)
    {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
};

// Never written unescaped: one in a line means the line was damaged, and a comment holding one may
// be a whole store whose line ends are not ours, with a password in it.
bool is_control(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool read_quoted(Cursor &c, std::string *out)
{
    if (!c.take('"'))
        return false;
    out->clear();
    while (!c.at_end()) {
        char ch = c.s[c.i++];
        if (ch == '"')
            return true;
        if (is_control(ch))
            return false;
        if (ch != '\\') {
            *out += ch;
            continue;
        }
        if (c.at_end())
            return false;
        char e = c.s[c.i++];
        switch (e) {
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'x': {
            if (c.i + 2 > c.s.size())
                return false;
            int hi = hex_digit(c.s[c.i]), lo = hex_digit(c.s[c.i + 1]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            c.i += 2;
            *out += static_cast<char>(hi * 16 + lo);
            break;
        }
        default: return false;
        }
    }
    return false;
}

bool read_word(Cursor &c, std::string *out)
{
    out->clear();
    while (!c.at_end() && ((c.s[c.i] >= 'a' && c.s[c.i] <= 'z') || c.s[c.i] == '_'))
        *out += c.s[c.i++];
    return !out->empty();
}

bool read_number(Cursor &c, uint32_t *out)
{
    uint64_t n = 0;
    size_t start = c.i;
    while (!c.at_end() && c.s[c.i] >= '0' && c.s[c.i] <= '9') {
        n = n * 10 + static_cast<unsigned>(c.s[c.i++] - '0');
        if (n > UINT32_MAX)
            return false;
    }
    *out = static_cast<uint32_t>(n);
    return c.i > start;
}

Key *find_key(Store &store, int root, std::string_view path)
{
    std::string wanted = folded(normal_path(path));
    for (Key &k : store.keys)
        if (k.root == root && folded(k.path) == wanted)
            return &k;
    return nullptr;
}

// The value a read or a write of this name reaches: a line that read, else a damaged line of that
// name (unless only lines that read are wanted).
Value *find_value(Key &key, std::string_view name, bool readOnly = false)
{
    std::string wanted = folded(name);
    Value *damaged = nullptr;
    for (Value &v : key.values) {
        if (folded(v.name) != wanted)
            continue;
        if (!v.unread)
            return &v;
        if (v.kind == KIND_DAMAGED && !damaged)
            damaged = &v;
    }
    return readOnly ? nullptr : damaged;
}

// A quoted text followed by "]" is a key line that lost its "[", never a value line, even when
// the text itself does not read.
bool looks_like_key_line(Cursor c)
{
    if (c.take('['))
        return true;
    if (!c.take('"'))
        return false;
    while (!c.at_end() && c.s[c.i] != '"')
        c.i += c.s[c.i] == '\\' ? 2 : 1;
    if (!c.take('"'))
        return false;
    c.skip_blanks();
    return c.take(']');
}

bool key_line(Cursor &c, Store &store, long *current)
{
    std::string full;
    if (!c.take('[') || !read_quoted(c, &full) || !c.take(']'))
        return false;
    c.skip_blanks();
    if (!c.at_end())
        return false;
    size_t slash = full.find('\\');
    std::string_view rootText = std::string_view(full).substr(0, slash);
    int root = 0;
    for (const auto &r : kRoots)
        if (rootText == r.name || rootText == r.short_name)
            root = r.root;
    if (!root)
        return false;
    std::string path = normal_path(slash == std::string::npos ? "" : std::string_view(full).substr(slash + 1));
    if (Key *k = find_key(store, root, path)) {
        *current = k - store.keys.data();
    } else {
        store.keys.emplace_back();
        store.keys.back().root = root;
        store.keys.back().path = path;
        *current = static_cast<long>(store.keys.size()) - 1;
    }
    return true;
}

bool value_line(Cursor &c, Key &key)
{
    Value v;
    std::string kind;
    if (!read_quoted(c, &v.name))
        return false;
    c.skip_blanks();
    if (!c.take('='))
        return false;
    c.skip_blanks();
    if (!read_word(c, &kind))
        return false;
    c.skip_blanks();
    if (kind == "sz") {
        v.kind = KIND_TEXT;
        if (!read_quoted(c, &v.text))
            return false;
    } else if (kind == "dword" || kind == "dword_be") {
        v.kind = kind == "dword" ? KIND_NUMBER : KIND_NUMBER_BIG_ENDIAN;
        if (!read_number(c, &v.number))
            return false;
    } else {
        return false;
    }
    c.skip_blanks();
    if (!c.at_end())
        return false;
    if (!find_value(key, v.name, true))  // of two equal names the first that reads counts
        key.values.push_back(std::move(v));
    return true;
}

Value &keep_unread(Store &store, long *current, std::string_view line)
{
    if (*current < 0) {
        store.keys.emplace_back();
        *current = static_cast<long>(store.keys.size()) - 1;
    }
    Value v;
    v.unread = true;
    v.text = line;
    store.damaged = true;
    store.keys[*current].values.push_back(std::move(v));
    return store.keys[*current].values.back();
}

void parse_store(std::string_view text, Store &store)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    long current = -1;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        const std::string_view asItStood = line;
        if (end == std::string_view::npos)
            end = text.size();
        else if (text.compare(end, 2, "\r\n") == 0)
            ++end;
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        Cursor c{line};
        c.skip_blanks();
        if (c.at_end())
            continue;
        if (c.s[c.i] == ';' && std::find_if(line.begin(), line.end(), is_control) == line.end())
            continue;
        if (looks_like_key_line(c)) {
            if (!key_line(c, store, &current)) {
                current = -1;
                keep_unread(store, &current, asItStood);
            }
        } else {
            const size_t start = c.i;
            if (current < 0 || store.keys[current].root == 0 || !value_line(c, store.keys[current])) {
                Value &kept = keep_unread(store, &current, asItStood);
                Cursor named{line};
                named.i = start;
                if (store.keys[current].root != 0 && read_quoted(named, &kept.name))
                    kept.kind = KIND_DAMAGED;
            }
        }
    }
}

// ---- writing the file ----

void append_quoted(std::string &out, std::string_view s)
{
    out += '"';
    for (char ch : s) {
        unsigned char u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                char hex[5];
                snprintf(hex, sizeof hex, "\\x%02X", u);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

std::string format_store(const Store &store)
{
    std::string out = "; Settings of the program. Written whole on every change.\n";
    for (const Key &k : store.keys) {
        if (k.root == 0) {
            for (const Value &v : k.values)
                out += v.text + '\n';
            continue;
        }
        std::string full = root_name(k.root);
        if (!k.path.empty())
            full += "\\" + k.path;
        out += '[';
        append_quoted(out, full);
        out += "]\n";
        for (const Value &v : k.values) {
            if (v.unread) {
                out += v.text + '\n';
                continue;
            }
            append_quoted(out, v.name);
            if (v.kind == KIND_TEXT) {
                out += " = sz ";
                append_quoted(out, v.text);
            } else {
                out += v.kind == KIND_NUMBER ? " = dword " : " = dword_be ";
                out += std::to_string(v.number);
            }
            out += '\n';
        }
    }
    return out;
}

// ---- the store file ----

std::string store_path(const std::string &folder)
{
    return folder + "/registry.ini";
}

enum LoadResult { LOADED, NO_STORE, UNREADABLE };

LoadResult load_store(const std::string &folder, Store &store)
{
    std::string text;
    if (int error = read_regular_file_bytes(store_path(folder).c_str(), &text))
        return error == ENOENT ? NO_STORE : UNREADABLE;
    parse_store(text, store);
    return LOADED;
}

bool save_store(const std::string &folder, const Store &store)
{
    const std::string path = store_path(folder);
    int error = 0;
    const std::string tmp = write_synced_beside(path.c_str(), "", format_store(store), &error);
    if (tmp.empty())
        return false;
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    sync_folder(folder.c_str());
    return true;
}

// A write holds it from its read of the store to its rename. Readers need none: the rename
// hands them either the old store or the new one whole.
class WriteLock {
public:
    explicit WriteLock(const std::string &folder) : lock_((folder + "/registry.ini.lock").c_str()) {}
    // WT_REG_OK once held; WT_REG_NOT_WRITTEN when another holder kept it past the wait;
    // WT_REG_KEY_NOT_OPENED when the lock file could not be had.
    int status() const
    {
        switch (lock_.status()) {
        case kFileLockHeld: return WT_REG_OK;
        case kFileLockBusy: return WT_REG_NOT_WRITTEN;
        default: return WT_REG_KEY_NOT_OPENED;
        }
    }

private:
    FileLock lock_;
};

bool key_exists(const Store &store, int root, std::string_view path)
{
    std::string wanted = folded(normal_path(path));
    if (wanted.empty())
        return true;  // a root key always exists
    for (const Key &k : store.keys) {
        if (k.root != root)
            continue;
        std::string have = folded(k.path);
        if (have == wanted || (have.size() > wanted.size() && have.compare(0, wanted.size(), wanted) == 0 &&
                               have[wanted.size()] == '\\'))
            return true;
    }
    return false;
}

// Finds a value for reading: WT_REG_OK with *found set, or the status of what is missing.
int look_up(const std::string &folder, Store &store, int root, const char subkeyName[], const char valueName[],
            Value **found, int missingValue)
{
    if (!root_name(root))
        return WT_REG_KEY_NOT_OPENED;
    switch (load_store(folder, store)) {
    case NO_STORE: return WT_REG_KEY_MISSING;
    case UNREADABLE: return WT_REG_KEY_NOT_OPENED;
    case LOADED: break;
    }
    const char *subkey = subkeyName ? subkeyName : "";
    Key *key = key_exists(store, root, subkey) ? find_key(store, root, subkey) : nullptr;
    *found = key ? find_value(*key, valueName ? valueName : "") : nullptr;
    if (*found)
        return WT_REG_OK;
    if (store.damaged)
        return WT_REG_NOT_READ;
    return key_exists(store, root, subkey) ? missingValue : WT_REG_KEY_MISSING;
}

// Loads the store, sets the value and writes the store back.
int store(int root, const char subkeyName[], const char valueName[], const Value &value)
{
    if (!root_name(root))
        return WT_REG_KEY_NOT_OPENED;
    const char *folder = wt_config_dir();
    struct stat st;
    if (!folder || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return WT_REG_KEY_NOT_OPENED;
    WriteLock lock(folder);
    if (lock.status() != WT_REG_OK)
        return lock.status();
    Store s;
    if (load_store(folder, s) == UNREADABLE)
        return WT_REG_KEY_NOT_OPENED;
    const char *subkey = subkeyName ? subkeyName : "";
    Key *key = find_key(s, root, subkey);
    if (!key) {
        s.keys.emplace_back();
        key = &s.keys.back();
        key->root = root;
        key->path = normal_path(subkey);
    }
    const char *name = valueName ? valueName : "";
    if (Value *v = find_value(*key, name, true)) {  // a damaged line of this name stays beside it
        v->kind = value.kind;
        v->text = value.text;
        v->number = value.number;
    } else {
        key->values.push_back(value);
        key->values.back().name = name;
    }
    return save_store(folder, s) ? WT_REG_OK : WT_REG_NOT_WRITTEN;
}

// A home folder: HOME, else the one of the user's entry in the password database; "" when
// neither names one.
std::string home_folder()
{
    if (const char *home = getenv("HOME"); home && home[0])
        return home;
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0])
        return found->pw_dir;
    return "";
}

// Says once for each folder why it is not used.
void refuse_folder(const std::string &folder, const char *why)
{
    static std::mutex guard;
    static std::string last;
    std::lock_guard<std::mutex> hold(guard);
    if (folder == last)
        return;
    last = folder;
    fprintf(stderr, "Settings folder %s not used: %s\n", folder.empty() ? "(none)" : folder.c_str(), why);
}

}  // namespace

const char *wt_config_dir(void)
{
    static char dir[4096];
    std::string path;
    if (const char *own = getenv("KLV_CONFIG_HOME"); own && own[0]) {
        path = own;
    } else if (const char *xdg = getenv("XDG_CONFIG_HOME"); xdg && xdg[0]) {
        path = std::string(xdg) + "/klv6401";
    } else {
        std::string home = home_folder();
        if (home.empty()) {
            refuse_folder("", "HOME is not set and the user has no entry in the password database");
            return nullptr;
        }
        path = home + "/.config/klv6401";
    }
    // Create every missing folder on the way, as mkdir -p does.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        for (size_t i = 1; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '/')
                mkdir(path.substr(0, i).c_str(), 0700);
    // Whoever else may write to the folder could put settings of their choosing in it (the
    // relay's allowed clients, the password) or read what is kept there.
    if (stat(path.c_str(), &st) == 0) {
        if (st.st_uid != geteuid()) {
            refuse_folder(path, "it belongs to another user");
            return nullptr;
        }
        if (st.st_mode & (S_IWGRP | S_IWOTH)) {
            refuse_folder(path, "others may write to it");
            return nullptr;
        }
    }
    snprintf(dir, sizeof dir, "%s", path.c_str());
    return dir;
}

int WT_RegReadString(int rootKey, const char subkeyName[], const char valueName[], unsigned char buffer[],
                     unsigned bufferSize, unsigned *realStringSize)
{
    if (realStringSize)
        *realStringSize = 0;
    if (buffer && bufferSize > 0)
        buffer[0] = '\0';
    if (!buffer)
        return WT_REG_NOT_READ;
    const char *folder = wt_config_dir();
    if (!folder)
        return WT_REG_KEY_NOT_OPENED;
    Store s;
    Value *v = nullptr;
    int status = look_up(folder, s, rootKey, subkeyName, valueName, &v, WT_REG_VALUE_MISSING);
    if (status != WT_REG_OK)
        return status;
    if (v->kind == KIND_DAMAGED)
        return WT_REG_NOT_READ;
    if (v->kind != KIND_TEXT)
        return WT_REG_WRONG_KIND;
    size_t length = v->text.size();
    if (realStringSize)
        *realStringSize = static_cast<unsigned>(length + 1);
    if (length + 1 > bufferSize)
        return WT_REG_TOO_LONG;
    memcpy(buffer, v->text.c_str(), length + 1);
    return WT_REG_OK;
}

int WT_RegWriteString(int rootKey, const char subkeyName[], const char valueName[], const char stringValue[])
{
    if (!stringValue)
        return WT_REG_NOT_WRITTEN;
    Value v;
    v.kind = KIND_TEXT;
    v.text = stringValue;
    return store(rootKey, subkeyName, valueName, v);
}

int WT_RegReadULong(int rootKey, const char subkeyName[], const char valueName[], unsigned long *value,
                    int bigEndian)
{
    if (!value)
        return WT_REG_NOT_READ;
    *value = 0;
    const char *folder = wt_config_dir();
    if (!folder)
        return WT_REG_KEY_NOT_OPENED;
    Store s;
    Value *v = nullptr;
    // A missing number is "not read", where a missing text is "value missing".
    int status = look_up(folder, s, rootKey, subkeyName, valueName, &v, WT_REG_NOT_READ);
    if (status != WT_REG_OK)
        return status;
    if (v->kind == KIND_DAMAGED)
        return WT_REG_NOT_READ;
    if (v->kind == KIND_TEXT)
        return WT_REG_WRONG_KIND;
    *value = v->number;
    Kind expected = bigEndian ? KIND_NUMBER_BIG_ENDIAN : KIND_NUMBER;
    return v->kind == expected ? WT_REG_OK : WT_REG_WRONG_KIND;
}

int WT_RegWriteULong(int rootKey, const char subkeyName[], const char valueName[], unsigned long value,
                     int bigEndian)
{
    (void)bigEndian;
    if (value > UINT32_MAX)
        return WT_REG_NOT_WRITTEN;
    Value v;
    v.kind = KIND_NUMBER;
    v.number = static_cast<uint32_t>(value);
    return store(rootKey, subkeyName, valueName, v);
}

int WT_RegRemoveValue(int rootKey, const char subkeyName[], const char valueName[])
{
    const char *folder = wt_config_dir();
    if (!folder)
        return WT_REG_KEY_NOT_OPENED;
    WriteLock lock(folder);
    if (lock.status() != WT_REG_OK)
        return lock.status();
    Store s;
    Value *v = nullptr;
    int status = look_up(folder, s, rootKey, subkeyName, valueName, &v, WT_REG_VALUE_MISSING);
    if (status != WT_REG_OK)
        return status;
    Key *key = find_key(s, rootKey, subkeyName ? subkeyName : "");
    key->values.erase(key->values.begin() + (v - key->values.data()));
    return save_store(folder, s) ? WT_REG_OK : WT_REG_NOT_WRITTEN;
}
