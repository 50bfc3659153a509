/*
 * Checks the shipped language file and the built-in Russian label table. The fixture reads the
 * file once per suite through the INI layer. For each section it keeps the name, the item count
 * and the labels read from key 0000 upward until the first missing key. The tests read these
 * shared vectors for section order, completeness, text form, buffer fit and clashes with the
 * link-error labels.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ini/inifile.h"
#include "platform/utility/utility.h"
#include "services/russian_texts.h"

namespace {

// Each section must hold keys 0000 through 0445, 446 labels in all.
constexpr int kLastLabel = 445;
const char *const kSections[] = {"Español", "English", "Deutsch", "Português", "Italiano"};

// A multi-byte lead byte must be C2 or above and be followed by enough 10xxxxxx bytes. Example: C3
// A9 gives follow 1, A9 & C0 is 80, so i moves on by 2.
bool valid_utf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Continuation bytes come from the lead's high bits: 0xxxxxxx 0, 110xxxxx 1, 1110xxxx 2,
        // 11110xxx 3; a stray 10xxxxxx or F8 and above gives -1.
        int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // i + follow must stay below the size, so a sequence cut off by the string's end is
        // refused.
        if (follow < 0 || (follow > 0 && c < 0xC2) || i + follow >= s.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

// The shipped file as the program reads it: beside the executable, through the INI layer.
class LanguageFile : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char dir[4096] = "";
        ASSERT_EQ(GetProjectDir(dir), 0);
        std::string path = std::string(dir) + "/language.ini";
        IniText ini = Ini_New(0);
        ASSERT_NE(ini, nullptr);
        ASSERT_EQ(Ini_ReadFromFile(ini, path.c_str()), 0) << path;
        section_count = Ini_NumberOfSections(ini);
        // Section numbers start at 1. An unreadable name still pushes an empty name, a count of -1
        // and an empty list, so index s - 1 lines up across all three vectors.
        for (int s = 1; s <= section_count; ++s) {
            char *name = nullptr;
            std::vector<std::string> texts;
            if (Ini_NthSectionName(ini, s, &name) == 1) {
                names.emplace_back(name);
                item_counts.push_back(Ini_NumberOfItems(ini, name));
                for (int n = 0; n <= kLastLabel; ++n) {
                    char key[16];
                    std::snprintf(key, sizeof key, "%04d", n);
                    char *text = nullptr;
                    if (Ini_GetStringCopy(ini, name, key, &text) == 1) {
                        texts.emplace_back(text);
                        std::free(text);
                    } else {
                        // Reading stops at the first gap, so a gap at label n leaves exactly n
                        // texts for that section.
                        break;
                    }
                }
            } else {
                names.emplace_back();
                item_counts.push_back(-1);
            }
            labels.push_back(texts);
        }
        Ini_Dispose(ini);
    }

    static inline int section_count = 0;
    static inline std::vector<std::string> names;
    static inline std::vector<int> item_counts;
    static inline std::vector<std::vector<std::string>> labels; // per section, label 0 upward
};

TEST_F(LanguageFile, HoldsTheFiveMenuLanguagesInOrder)
{
    ASSERT_EQ(section_count, 5);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(names[s], kSections[s]) << "section " << s + 1;
}

TEST_F(LanguageFile, EverySectionHoldsEveryLabelWithAText)
{
    ASSERT_EQ(labels.size(), 5u);
    for (size_t s = 0; s < labels.size(); ++s) {
        SCOPED_TRACE(names[s]);
        // A gap would end the table early and leave every later label reading "NO DEF".
        ASSERT_EQ(labels[s].size(), size_t(kLastLabel + 1)) << "first missing label";
        // Equal counts also rule out items beyond label 445 or under other keys.
        EXPECT_EQ(item_counts[s], kLastLabel + 1) << "items beyond the labels the program reads";
        for (int n = 0; n <= kLastLabel; ++n) {
            const std::string &t = labels[s][n];
            EXPECT_FALSE(t.empty()) << "label " << n;
            EXPECT_TRUE(valid_utf8(t)) << "label " << n;
            if (!t.empty()) {
                EXPECT_NE(t.front(), ' ') << "label " << n;
                EXPECT_NE(t.back(), ' ') << "label " << n;
                EXPECT_NE(t.front(), '"') << "label " << n;
            }
            EXPECT_NE(t, "NO DEF") << "label " << n;
        }
    }
}

TEST_F(LanguageFile, TextsFitTheRoomOfTheirQuestionsAndTitles)
{
    // Sections short of label 445 are skipped so the fixed indices stay in range; the completeness
    // test reports them.
    for (size_t s = 0; s < labels.size() && labels[s].size() > size_t(kLastLabel); ++s) {
        SCOPED_TRACE(names[s]);
        const auto &l = labels[s];
        // Confirmation questions are copied into 108 bytes.
        EXPECT_LE(l[85].size(), 107u);
        EXPECT_LE(l[151].size(), 107u);
        // "XK1. RESET %s" into 112 bytes.
        EXPECT_LE(l[218].size(), 100u);
        // Formatted captions and titles keep at most 111 bytes.
        EXPECT_LE((l[15] + ". RESET " + l[394]).size(), 111u);
        // The separators take fixed room: " " is 1 byte and " (" with ")" is 3, as are "-11" and "
        // 12"; the rest of the 111 is left for the labels.
        EXPECT_LE((l[253] + " " + l[394]).size(), 111u);
        EXPECT_LE((l[253] + " " + l[15]).size(), 111u);
        EXPECT_LE((l[15] + " (" + l[92] + ")").size(), 111u);
        EXPECT_LE((l[270] + "-11").size(), 111u);
        EXPECT_LE((l[259] + " 12").size(), 111u);
    }
}

// A shown text that contains a link-error label is taken for a link error and dropped, so no
// other label may hold one of them.
void expect_link_errors_in_no_other_label(const std::vector<std::string> &l)
{
    // An empty label is skipped because find of an empty string matches at 0 in every label.
    for (int e = 22; e <= 25; ++e)
        for (size_t n = 0; n < l.size(); ++n)
            if (int(n) != e && !l[e].empty()) {
                EXPECT_EQ(l[n].find(l[e]), std::string::npos) << "label " << n << " holds label " << e;
            }
}

TEST_F(LanguageFile, LinkErrorTextsAppearInNoOtherLabel)
{
    for (size_t s = 0; s < labels.size(); ++s) {
        SCOPED_TRACE(names[s]);
        // Labels 22 to 25 must exist before they can be compared.
        if (labels[s].size() > 25)
            expect_link_errors_in_no_other_label(labels[s]);
    }
}

TEST(RussianLabels, BuiltInTextsUpTo377ThenNoDef)
{
    // Entries 0 to 377 must hold real UTF-8 text, and every entry from 378 to 499 must hold the NO
    // DEF placeholder.
    for (int n = 0; n < 500; ++n) {
        ASSERT_NE(kRussianLabels[n], nullptr) << n;
        if (n <= 377) {
            EXPECT_GT(std::strlen(kRussianLabels[n]), 0u) << n;
            EXPECT_STRNE(kRussianLabels[n], "NO DEF") << n;
            EXPECT_TRUE(valid_utf8(kRussianLabels[n])) << n;
        } else {
            EXPECT_STREQ(kRussianLabels[n], "NO DEF") << n;
        }
    }
    EXPECT_STREQ(kRussianLabels[1], "Конфигурация");
    EXPECT_STREQ(kRussianLabels[24], "Нет ответа");
    EXPECT_STREQ(kRussianLabels[367], "Искать базу данных");
    // Only the 378 real texts are scanned, so the placeholders take no part.
    expect_link_errors_in_no_other_label(std::vector<std::string>(kRussianLabels, kRussianLabels + 378));
}

} // namespace
