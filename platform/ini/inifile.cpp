/*
 * Parses INI text into sections of key/value items and answers lookups on them, matching section
 * names and keys without regard to ASCII case. Each section and item sits in a vector, and a hash
 * map from its folded name or key gives its index there. Ini_New makes an empty handle, and each
 * read parses more text into it: a repeated section header merges into the earlier section, and
 * the first value of a repeated key wins. With sorting on, every read ends by stably sorting
 * sections and items by folded name and rebuilding both maps. The query functions then look
 * sections up by 1-based index or by name.
 */
#include "platform/ini/inifile.h"

#include "platform/utility/utility.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The key keeps its original case; the value has one pair of enclosing double quotes removed.
struct IniItem {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::string folded_name;  // as names are matched, folded once
    std::vector<IniItem> items;
    std::unordered_map<std::string, size_t> by_key;  // folded key -> index in items
};

struct IniTextStruct {
    // Fixed by Ini_New; it is applied at the end of every parse, to old sections and new ones
    // alike.
    bool sorting = false;
    std::vector<IniSection> sections;
    std::unordered_map<std::string, size_t> by_name;  // folded name -> index in sections
};

namespace {

// Names and keys compare without regard to ASCII case.
std::string folded(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Trailing '\r' is dropped too, so lines ending in CRLF parse like LF lines.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The pointer goes into the sections vector, so it is only good until a parse adds a section.
IniSection *find_section(IniText ini, std::string_view name)
{
    auto it = ini->by_name.find(folded(name));
    return it == ini->by_name.end() ? nullptr : &ini->sections[it->second];
}

const IniItem *find_item(const IniSection &section, std::string_view key)
{
    auto it = section.by_key.find(folded(key));
    return it == section.by_key.end() || it->second >= section.items.size() ? nullptr : &section.items[it->second];
}

// Sorting moves items, so every stored index is stale afterwards; the map is rebuilt from the new
// positions.
void reindex(IniSection &section)
{
    section.by_key.clear();
    for (size_t i = 0; i < section.items.size(); ++i)
        section.by_key.emplace(folded(section.items[i].key), i);
}

void parse(IniText ini, std::string_view text)
{
    // A leading UTF-8 byte order mark is skipped, so it does not become part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // An index, not a pointer: adding a section may move the others.
    long current = -1;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // A last line with no newline consumes the rest of the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // Any line starting with '[' ends the current section, so items after a malformed
            // header like "[a" are dropped until the next valid header.
            current = -1;
            if (close == std::string_view::npos)
                continue;
            std::string_view rest = trim(line.substr(close + 1));
            // Text after ']' rejects the header unless it is a comment: "[a] x" is ignored, while
            // "[a] ; note" opens section a.
            if (!rest.empty() && rest.front() != ';' && rest.front() != '#')
                continue;
            std::string_view name = trim(line.substr(1, close - 1));
            // The new index is the current size; if the name is already known, emplace leaves the
            // old index in it->second.
            auto [it, added] = ini->by_name.emplace(folded(name), ini->sections.size());
            if (added) {
                ini->sections.emplace_back();
                ini->sections.back().name = name;
                ini->sections.back().folded_name = it->first;
            }
            current = static_cast<long>(it->second);
            continue;
        }
        size_t eq = line.find('=');
        // Lines before the first valid header, and lines without '=', are skipped.
        if (current < 0 || eq == std::string_view::npos)
            continue;
        std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        if (key.empty())
            continue;
        // "\"a b\"" becomes a b; a lone '"' is kept because it is shorter than two characters.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        IniSection &section = ini->sections[current];
        if (section.by_key.emplace(folded(key), section.items.size()).second)
            section.items.push_back(IniItem{std::string(key), std::string(value)});
    }
    if (ini->sorting) {
        std::stable_sort(ini->sections.begin(), ini->sections.end(),
                         [](const IniSection &a, const IniSection &b) { return a.folded_name < b.folded_name; });
        // Sorting moved the sections, so each folded name is pointed at its new index.
        for (size_t i = 0; i < ini->sections.size(); ++i)
            ini->by_name[ini->sections[i].folded_name] = i;
        for (IniSection &s : ini->sections) {
            std::stable_sort(s.items.begin(), s.items.end(),
                             [](const IniItem &a, const IniItem &b) { return folded(a.key) < folded(b.key); });
            reindex(s);
        }
    }
}

}  // namespace

IniText Ini_New(int automaticSorting)
{
    // With nothrow, a failed allocation gives null instead of throwing.
    IniText ini = new (std::nothrow) IniTextStruct;
    if (ini)
        ini->sorting = automaticSorting != 0;
    return ini;
}

void Ini_Dispose(IniText handle)
{
    delete handle;
}

int ini_read_from_memory(IniText handle, const char *data, size_t size)
{
    // A null pointer with size 0 is accepted and parses as empty text.
    if (!handle || (!data && size > 0))
        return kIniInvalidArgument;
    try {
        parse(handle, std::string_view(data, size));
    } catch (const std::bad_alloc &) {
        return kIniOutOfMemory;
    }
    return 0;
}

int Ini_ReadFromFile(IniText handle, const char pathName[])
{
    if (!handle || !pathName)
        return kIniInvalidArgument;
    // A FIFO or device in the file's place is no file to read, and must not hold the caller.
    int error = 0;
    FILE *f = open_regular_file(pathName, &error);
    if (!f) {
        switch (error) {
        case ENOMEM:
            return kIniOutOfMemory;
        case EISDIR:
        case EIO:
            return kIniReadError;
        default:
            return kIniFileNotFound;
        }
    }
    // Once the file is open, whatever number the system gives a failure, it is the read's.
    std::string text;
    if (int failed = read_and_close(f, &text))
        return failed == ENOMEM ? kIniOutOfMemory : kIniReadError;
    return ini_read_from_memory(handle, text.data(), text.size());
}

int Ini_NumberOfSections(IniText handle)
{
    return handle ? static_cast<int>(handle->sections.size()) : kIniInvalidArgument;
}

int Ini_NthSectionName(IniText handle, int sectionIndex, char **sectionName)
{
    if (!handle || !sectionName)
        return kIniInvalidArgument;
    // Out of range gives 0, not an error code; indices start at 1.
    if (sectionIndex < 1 || sectionIndex > static_cast<int>(handle->sections.size()))
        return 0;
    *sectionName = handle->sections[sectionIndex - 1].name.data();
    return 1;
}

int Ini_NumberOfItems(IniText handle, const char sectionName[])
{
    if (!handle || !sectionName)
        return kIniInvalidArgument;
    const IniSection *s = find_section(handle, sectionName);
    // An unknown section counts as 0 items, the same as an empty one.
    return s ? static_cast<int>(s->items.size()) : 0;
}

int Ini_GetStringCopy(IniText handle, const char sectionName[], const char itemName[], char **copyOfString)
{
    if (!handle || !sectionName || !itemName || !copyOfString)
        return kIniInvalidArgument;
    *copyOfString = nullptr;
    const IniSection *s = find_section(handle, sectionName);
    const IniItem *item = s ? find_item(*s, itemName) : nullptr;
    if (!item)
        return 0;
    // The copy includes the terminating NUL, and the caller releases it with free.
    char *copy = static_cast<char *>(malloc(item->value.size() + 1));
    if (!copy)
        return kIniOutOfMemory;
    memcpy(copy, item->value.c_str(), item->value.size() + 1);
    *copyOfString = copy;
    return 1;
}
