/*
 * Checks the editor's bilingual texts in two ways. First, every Chinese string the editor can show
 * must have a glyph in the embedded subset font; this covers tooltip rows, rule-built tooltips,
 * help pages and the about panel. Second, nimbTip, the help pages and the about text must return
 * exactly the expected strings. Coverage comes from CharacterMap, a small OpenType cmap reader.
 * The CjkCoverage fixture builds one map per suite and shares it, with its font bytes, across its
 * tests. missingIn checks a string against that map, while hasCjk and pageSizes support the
 * content checks.
 */
#include "editor/text/NimbHelpText.h"
#include "editor/text/NimbTooltips.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

// The embedded Traditional Chinese font is a subset cut to the program's texts
// (assets/scripts/subset_cjk.py). A text edited without re-cutting the subset
// shows empty boxes in the tooltips and the manual, so these tests check every
// Chinese text the editor can display against the font's own character map.
#ifndef NIMB_CJK_FONT_PATH
 #define NIMB_CJK_FONT_PATH ""
#endif

namespace
{
// Uses the path from the build definition when one is given; otherwise it finds the font relative
// to this source file, three directories up.
juce::File cjkFontFile()
{
    const juce::String configured (NIMB_CJK_FONT_PATH);
    if (configured.isNotEmpty())
        return juce::File (configured);

    // tests/editor/NimbTextsTest.cpp -> assets/fonts/
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
               .getChildFile ("assets/fonts/NimbCJK-TC-Subset.otf");
}

// Minimal reader of an OpenType 'cmap' table: the set of code points that map
// to a real glyph (formats 4 and 12, which is what font tools write).
class CharacterMap
{
public:
    // Walks the font's table directory and reads only the table tagged cmap; any other table, or a
    // record past the end of the data, is ignored.
    explicit CharacterMap (const juce::MemoryBlock& font) : data (font)
    {
        // The table count is the big-endian 16-bit field at offset 4 of the font header; an empty
        // or missing font reads 0 here, so the map stays empty.
        const auto numTables = u16 (4);
        for (uint32_t i = 0; i < numTables; ++i)
        {
            // Table records start after the 12-byte header and take 16 bytes each, so record 2
            // sits at 12 + 32 = 44; its offset field is at +8.
            const auto record = 12 + 16 * i;
            if (data.getSize() >= record + 16 && tag (record) == "cmap")
                readCmap (u32 (record + 8));
        }
    }

    bool has (juce::juce_wchar c) const { return points.count ((uint32_t) c) != 0; }
    size_t size() const { return points.size(); }

private:
    // Reads past the end return 0 instead of failing, so a truncated font yields zeros and, at
    // worst, an empty map.
    uint32_t byte (size_t at) const { return at < data.getSize() ? (uint8_t) data[at] : 0u; }
    // OpenType fields are big-endian: bytes 0x4E 0x00 give 0x4E00.
    uint32_t u16 (size_t at) const { return (byte (at) << 8) | byte (at + 1); }
    uint32_t u32 (size_t at) const { return (u16 (at) << 16) | u16 (at + 2); }
    // Builds the four-character table tag from raw bytes so it can be compared with "cmap".
    juce::String tag (size_t at) const
    {
        return juce::String::charToString ((juce::juce_wchar) byte (at)) + juce::String::charToString ((juce::juce_wchar) byte (at + 1))
             + juce::String::charToString ((juce::juce_wchar) byte (at + 2)) + juce::String::charToString ((juce::juce_wchar) byte (at + 3));
    }

    // The cmap header holds a subtable count at +2, followed by 8-byte encoding records from +4.
    // Each subtable offset is relative to the start of cmap, not of the font. Several Unicode
    // subtables may list the same characters; the set keeps each code point once.
    void readCmap (size_t cmap)
    {
        const auto count = u16 (cmap + 2);
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto rec = cmap + 4 + 8 * i;
            const auto platform = u16 (rec), encoding = u16 (rec + 2);
            // Accepts platform 0 with any encoding, and platform 3 with encoding 1 (BMP) or 10
            // (full Unicode); other platforms describe non-Unicode character sets.
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (! unicode)
                continue;

            const auto sub = cmap + u32 (rec + 4);
            const auto format = u16 (sub);
            if (format == 4)
                readFormat4 (sub);
            else if (format == 12)
                readFormat12 (sub);
        }
    }

    // Format 4 stores its segment count doubled at +6. It then holds four parallel arrays of
    // 16-bit values: end codes, start codes, deltas and range offsets.
    void readFormat4 (size_t sub)
    {
        const auto segCount = u16 (sub + 6) / 2;
        const auto ends = sub + 14;
        // The extra 2 bytes skip the reserved pad word that follows the end-code array.
        const auto starts = ends + 2 * segCount + 2;
        const auto deltas = starts + 2 * segCount;
        const auto rangeOffsets = deltas + 2 * segCount;

        for (uint32_t s = 0; s < segCount; ++s)
        {
            const auto end = u16 (ends + 2 * s), start = u16 (starts + 2 * s);
            const auto delta = u16 (deltas + 2 * s);
            const auto rangeOffsetAt = rangeOffsets + 2 * s;
            const auto rangeOffset = u16 (rangeOffsetAt);

            // The stop at 0xFFFF skips the final sentinel segment; c is 32-bit, so c <= end cannot
            // wrap around.
            for (uint32_t c = start; c <= end && c != 0xFFFF; ++c)
            {
                uint32_t glyph = 0;
                // A zero range offset maps directly: (c + delta) mod 65536. Otherwise the offset
                // counts from its own position into the glyph array. For example, with start
                // 0x4E00, c 0x4E01 and range offset 40 stored at address A, the glyph is read at A
                // + 40 + 2. A zero there means no glyph.
                if (rangeOffset == 0)
                    glyph = (c + delta) & 0xFFFF;
                else if (const auto g = u16 (rangeOffsetAt + rangeOffset + 2 * (c - start)); g != 0)
                    glyph = (g + delta) & 0xFFFF;

                // Glyph 0 is the missing-glyph box, so only code points with a non-zero glyph
                // count as covered.
                if (glyph != 0)
                    points.insert (c);
            }
        }
    }

    // Format 12 holds a group count at +12, then 12-byte groups from +16, each with a first and
    // last code point and a starting glyph. A group from 0x4E00 to 0x4E02 starting at glyph 5 maps
    // three code points to glyphs 5, 6 and 7.
    void readFormat12 (size_t sub)
    {
        const auto groups = u32 (sub + 12);
        for (uint32_t i = 0; i < groups; ++i)
        {
            const auto g = sub + 16 + 12 * i;
            const auto first = u32 (g), last = u32 (g + 4), glyph = u32 (g + 8);
            // Skips any group wider than the Unicode code space, so a corrupt count cannot cause a
            // loop over billions of values.
            for (auto c = first; c <= last && last - first < 0x110000; ++c)
                if (glyph + (c - first) != 0)
                    points.insert (c);
        }
    }

    // Holds only a reference, so the MemoryBlock must outlive the map; the fixture deletes the map
    // first for that reason.
    const juce::MemoryBlock& data;
    std::set<uint32_t> points;
};

// The font is loaded and parsed once for the whole suite, not once per test.
class CjkCoverage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        fontData = new juce::MemoryBlock();
        const auto file = cjkFontFile();
        // A missing file leaves the block empty; the map is still built, with no code points, and
        // SetUp then fails with the path.
        if (file.existsAsFile())
            file.loadFileAsData (*fontData);
        map = new CharacterMap (*fontData);
    }

    static void TearDownTestSuite()
    {
        // The map refers to fontData, so it is deleted before the block.
        delete map;
        delete fontData;
    }

    void SetUp() override
    {
        // A map with 100 or fewer code points is treated as an unreadable font. Each test then
        // stops with the path, instead of listing every Chinese character as missing.
        ASSERT_GT (map->size(), 100u) << "cannot read the CJK subset font at " << cjkFontFile().getFullPathName();
    }

    // Every displayed character but the line break must have a glyph.
    static juce::String missingIn (const juce::String& text)
    {
        // Collects each missing character once, in order of first appearance, so an empty result
        // means full coverage.
        juce::String missing;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p != '\n' && ! map->has (*p) && ! missing.containsChar (*p))
                missing << *p;
        return missing;
    }

    static inline juce::MemoryBlock* fontData = nullptr;
    static inline CharacterMap* map = nullptr;
};

// Treats any code point from U+3000 to U+FFEF as Chinese text; this includes the full-width
// punctuation used in the translations.
bool hasCjk (const juce::String& s)
{
    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x3000 && *p <= 0xFFEF)
            return true;
    return false;
}

// Expected item counts for help pages 0 to 9, in page order; they sum to 70.
const std::vector<int> pageSizes { 6, 8, 9, 10, 4, 6, 7, 6, 9, 5 };
} // namespace

// ---- Chinese glyph coverage --------------------------------------------------

TEST_F (CjkCoverage, EveryTooltipChineseLineHasGlyphs)
{
    // The table stores UTF-8 bytes, so each row is decoded before its characters are looked up.
    for (const auto& row : nimbTipTable)
        EXPECT_EQ (missingIn (juce::String::fromUTF8 (row.chinese)), juce::String())
            << "tooltip: " << row.english;
}

TEST_F (CjkCoverage, RuleBasedTooltipLinesHaveGlyphs)
{
    // One sample of every run-time tooltip shape that gains a fixed Chinese line.
    for (const char* english : { "Piano / Veil. Starting point; adjust to your recording.",
                                 "User preset. * indicates unsaved changes.",
                                 "Captured 2.50 seconds. Source audio is saved with your project and user presets.",
                                 "Freeze captures the recent input. If there is no audio yet, it waits for the next processing block.",
                                 "View Tone and its modulation range.",
                                 "IN / independent L and R sample peaks in dBFS.",
                                 "OUT / independent L and R sample peaks in dBFS." })
    {
        // A matched tooltip comes back as the English text, a newline, then the Chinese line. Only
        // the part after the first newline is checked against the font.
        const auto tip = nimbTip (english);
        ASSERT_TRUE (tip.containsChar ('\n')) << english;
        EXPECT_EQ (missingIn (tip.fromFirstOccurrenceOf ("\n", false, false)), juce::String()) << english;
    }
}

TEST_F (CjkCoverage, EveryHelpChineseParagraphHasGlyphs)
{
    // Only pages 0 to 9 are checked; other page numbers are shown below to repeat page 9.
    for (int page = 0; page < 10; ++page)
        for (const auto& item : nimbHelpItems (page))
            EXPECT_EQ (missingIn (item.chinese), juce::String()) << "help item: " << item.title;
}

TEST_F (CjkCoverage, AboutPanelChineseHasGlyphs)
{
    // The about panel has two Chinese fields plus a close tooltip, which carries its own Chinese
    // line.
    const auto about = nimbAboutText();
    EXPECT_EQ (missingIn (about.chinese), juce::String());
    EXPECT_EQ (missingIn (about.helpChinese), juce::String());
    EXPECT_EQ (missingIn (nimbAboutCloseTip()), juce::String());
}

// ---- nimbTip -----------------------------------------------------------------

TEST (NimbTip, RulesPickTheRightChineseLine)
{
    // One expectation for nimbTip. A null chinese means the input must come back unchanged, with
    // no newline appended.
    struct Case
    {
        const char* input;
        const char* chinese; // nullptr: returned unchanged
    };

    // The two meter lines differ only in their opening words, so a rule that matched on the shared
    // tail alone would pick the wrong one.
    const auto meterIn  = juce::String::fromUTF8 ("看進來的音量，L／R 分別是左／右聲道。紅色表示聲音過大；最高位置會暫時留住。這不是整首歌的平均響度。");
    const auto meterOut = juce::String::fromUTF8 ("看出去的音量，L／R 分別是左／右聲道。紅色表示聲音過大；最高位置會暫時留住。這不是整首歌的平均響度。");
    const juce::String meterTail = " / independent L and R sample peaks in dBFS. Scale: -60 to 0 dBFS; peak hold 1 second; red clip indicator 3 seconds. This is not a LUFS or true-peak meter.";

    // Order matters: the later groups check that an earlier rule wins over a later one, and that
    // an exact table key wins over a prefix rule.
    const Case cases[] {
        // Table rows, as given in the product's translation brief.
        { "Original sound to an abstract cloud. Stutter works independently.",
          "把聲音拆成小段、疊出氛圍。開啟 Transform 後，效果音會稍晚浮現；第一下原音由 Mix 保留。Rhythm 可獨立使用。" },
        { "Dry and transformed blend.", "原音和效果音的比例。往左保留更多原音，往右聽更多氛圍；最後的效果仍會一起作用。" },
        { "Previous preset in menu order", "切換到完整清單中的上一個 preset，到最前面會回到最後一個。" },
        { "Pre-delay", "讓殘響比音符晚一點出現。調大能把第一下和殘響分開。" },
        { "Destination: choose what moves.", "選擇要自動改變哪個設定；Off 就是關閉。" },
        { "Enable this effect.", "開啟或關閉這個效果；打開設定視窗本身不代表效果已啟用。" },
        { "Interface size. Saved as your default and with this project.", "調整整個介面的大小，會記住你的選擇，也會存進 DAW 專案。" },
        { "Close details.", "收起細部設定，回到乾淨的主畫面。" },

        // Run-time texts recognised by their fixed parts.
        { "Ambient Keys / Moonlit Keys. Starting point; adjust to your recording.", "打開 preset 清單。這是起始設定，可以再依你的聲音調整。" },
        { "User preset. * indicates unsaved changes.", "目前使用自己載入的 preset；* 表示你已改過設定。" },
        { "Captured 3.98 seconds. Source audio is saved with your project and user presets.", "已留住這段聲音，可以繼續調效果；會跟著 DAW 專案和自己儲存的 preset 保存。" },
        { "Freeze captures the recent input. If there is no audio yet, it waits for the next processing block.", "留住最近最多四秒的聲音，繼續調成氛圍；還沒有聲音時，會先等待。" },
        { "View Space width and its modulation range.", "打開目前選定的設定，查看它自動變化的範圍。" },

        // Earlier rules win: a preset tooltip that also looks like a user one.
        { "User preset. Starting point; adjust", "打開 preset 清單。這是起始設定，可以再依你的聲音調整。" },
        // A table key wins over a prefix rule.
        { "Volume movement settings.", "音量起伏的設定。" },

        // Unknown, near-miss and case-changed texts stay as they are.
        { "A tooltip nobody translated.", nullptr },
        { "dry and transformed blend.", nullptr },
        { "Dry and transformed blend. ", nullptr },
        { "Pre-delay ms", nullptr },
        { "", nullptr },
        { "Viewing", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto input = juce::String::fromUTF8 (c.input);
        // Builds the full expected result: the input alone, or the input plus a newline plus the
        // decoded Chinese.
        const auto expected = c.chinese == nullptr ? input : input + "\n" + juce::String::fromUTF8 (c.chinese);
        EXPECT_EQ (nimbTip (input), expected) << c.input;
    }

    // The meters: the same sentence after "IN" or "OUT" picks the input or output line.
    EXPECT_EQ (nimbTip ("IN" + meterTail), "IN" + meterTail + "\n" + meterIn);
    EXPECT_EQ (nimbTip ("OUT" + meterTail), "OUT" + meterTail + "\n" + meterOut);
}

// Checks the table for duplicate keys, stray newlines and language mix-ups, and checks that each
// row is reachable through nimbTip.
TEST (NimbTip, TableRowsAreUniqueSingleLineAndTranslated)
{
    // Catches duplicate English keys, because a second row with the same key could never be
    // returned.
    std::set<juce::String> keys;
    for (const auto& row : nimbTipTable)
    {
        const auto english = juce::String::fromUTF8 (row.english);
        const auto chinese = juce::String::fromUTF8 (row.chinese);
        EXPECT_TRUE (keys.insert (english).second) << "duplicate key: " << row.english;
        // A newline inside a row would break the caller's split between the English and Chinese
        // parts.
        EXPECT_FALSE (english.containsChar ('\n') || chinese.containsChar ('\n')) << row.english;
        EXPECT_TRUE (hasCjk (chinese)) << row.english;
        EXPECT_FALSE (hasCjk (english)) << row.english;
        // Each row must be reachable: no earlier row or rule shadows it.
        EXPECT_EQ (nimbTip (english), english + "\n" + chinese);
    }
}

// ---- Help manual and about text ------------------------------------------------

TEST (NimbHelp, TenPagesWithTheirItemCounts)
{
    // The titles of the first and last pages pin the page order as well as the count.
    ASSERT_EQ (nimbHelpNames.size(), 10);
    EXPECT_EQ (nimbHelpNames[0], "Overview & routing");
    EXPECT_EQ (nimbHelpNames[9], "Freeze & export");

    for (int page = 0; page < 10; ++page)
        EXPECT_EQ (nimbHelpItems (page).size(), (size_t) pageSizes[(size_t) page]) << nimbHelpNames[page];
}

// Page numbers out of range fall back to the last page: the check compares titles item by item
// against page 9, including for negative numbers and the smallest int.
TEST (NimbHelp, OutOfRangePagesShowFreezeAndExport)
{
    const auto last = nimbHelpItems (9);
    ASSERT_EQ (last.size(), 5u);
    EXPECT_EQ (last.front().title, "Freeze / ARMED " + juce::String::fromUTF8 ("→") + " HELD");

    for (int page : { 10, 11, -1, 1000, std::numeric_limits<int>::min() })
    {
        const auto items = nimbHelpItems (page);
        ASSERT_EQ (items.size(), last.size()) << page;
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ (items[i].title, last[i].title) << page;
    }
}

TEST (NimbHelp, EveryItemHasBothLanguagesAndAUniqueTitle)
{
    for (int page = 0; page < 10; ++page)
    {
        // Titles need only be unique within one page, since the set starts empty for each page.
        std::set<juce::String> titles;
        for (const auto& item : nimbHelpItems (page))
        {
            EXPECT_TRUE (titles.insert (item.title).second) << item.title;
            EXPECT_TRUE (item.english.isNotEmpty() && ! hasCjk (item.english)) << item.title;
            EXPECT_TRUE (hasCjk (item.chinese)) << item.title;
            // Text decoded as UTF-8: a literal read as Latin-1 would show as mojibake.
            EXPECT_FALSE (item.title.containsChar (0xC3) || item.chinese.containsChar (0xE6)) << item.title;
        }
    }
}

TEST (NimbHelp, QuotedManualParagraphsStandAsWritten)
{
    const auto overview = nimbHelpItems (0);
    // The exact paragraph is compared, so any wording change to this item must be made in the test
    // as well.
    ASSERT_EQ (overview[1].title, "Main controls");
    EXPECT_EQ (overview[1].english, "Transform sets fragmentation; Space adds the room; Motion scales movement; Tone sets brightness; Mix balances dry and processed sound.");
    EXPECT_EQ (overview[1].chinese, juce::String::fromUTF8 ("Transform 把聲音拆成小段、疊成氛圍；Space 加殘響；Motion 決定變化有多明顯；Tone 調明暗；Mix 決定要保留多少原音。"));

    const auto freeze = nimbHelpItems (9);
    EXPECT_EQ (freeze[4].title, "Export format and signal");
    // Only the start of the export paragraph is fixed; the rest may change freely.
    EXPECT_TRUE (freeze[4].english.startsWith ("48 kHz / 24-bit stereo WAV"));
    EXPECT_TRUE (freeze[4].chinese.startsWith (juce::String::fromUTF8 ("匯出為 48 kHz／24-bit 立體聲 WAV")));
}

TEST (NimbAbout, PlatformLineNamesThisBuild)
{
    const auto about = nimbAboutText();
    EXPECT_EQ (about.title, "NIMB");
    // The version line is an exact match and has to be updated with each release.
    EXPECT_EQ (about.version, "Veltra Audio / Version 0.12.10");
   #if JUCE_MAC
    // Other platforms have no expected platform line, so the check is skipped there.
    EXPECT_EQ (about.platform, "macOS / Audio Unit / VST3");
   #elif JUCE_LINUX
    EXPECT_EQ (about.platform, "Linux / VST3 / LV2 / Standalone");
   #endif
    EXPECT_EQ (nimbAboutCloseTip(), "Close product information.\n" + juce::String::fromUTF8 ("關閉產品資訊，回到主畫面。"));
}
