/*
 * Checks the audio settings file: its exact built-in layout, how values from a file are merged
 * over the built-in ones, and how items and presets are changed in memory. The file tests write
 * text into a temporary folder, load it through AudioConfig and compare single fields, or the
 * whole FileText where nothing may differ. An AudioConfig holds the built-in settings from its
 * construction on, so the editing tests work without a file. The tables of cases give the input
 * next to the expected outcome, which makes them the place to look up the fallback rules.
 */
#include "player/audio_config.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/shell_temp_dir.h"

namespace {

// The built-in settings as the player has always written them.
const std::string kBuiltInFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<Set>\n"
    "    <Value>\n"
    "        <Item Name=\"Accompany\" Min=\"0\" Max=\"200\" Step=\"2\" Cur=\"60\" Def=\"60\" Txt=\"伴奏音量\" />\n"
    "        <Item Name=\"Depth\" Min=\"0\" Max=\"127\" Step=\"1\" Cur=\"76\" Def=\"76\" Txt=\"深度\" />\n"
    "        <Item Name=\"ECHO\" Min=\"0\" Max=\"127\" Step=\"1\" Cur=\"64\" Def=\"64\" Txt=\"回声\" />\n"
    "        <Item Name=\"KEY\" Min=\"-6\" Max=\"6\" Step=\"1\" Cur=\"0\" Def=\"0\" Txt=\"音调\" />\n"
    "        <Item Name=\"MELODY\" Min=\"0\" Max=\"127\" Step=\"1\" Cur=\"62\" Def=\"62\" Txt=\"主旋音量\" />\n"
    "        <Item Name=\"MIC\" Min=\"0\" Max=\"65535\" Step=\"600\" Cur=\"65500\" Def=\"65500\" Txt=\"麦克风回放音量\" />\n"
    "        <Item Name=\"MICRC\" Min=\"0\" Max=\"65535\" Step=\"600\" Cur=\"10000\" Def=\"10000\" Txt=\"麦克风录音\" />\n"
    "        <Item Name=\"TEMPO\" Min=\"64\" Max=\"136\" Step=\"2\" Cur=\"100\" Def=\"100\" Txt=\"曲速\" />\n"
    "        <Item Name=\"VOL\" Min=\"0\" Max=\"65535\" Step=\"600\" Cur=\"65500\" Def=\"65500\" Txt=\"主音量\" />\n"
    "    </Value>\n"
    "    <AudioEffset CurSel=\"KTV\" Def=\"KTV\">\n"
    "        <Item Name=\"KTV\" EffectID=\"6\" bUser=\"False\" Depth=\"-1\" ECHO=\"-1\" Txt=\"KTV\" />\n"
    "        <Item Name=\"Concert\" EffectID=\"5\" bUser=\"False\" Depth=\"-1\" ECHO=\"-1\" Txt=\"演唱会\" />\n"
    "        <Item Name=\"RecordingStudio\" EffectID=\"1\" bUser=\"False\" Depth=\"-1\" ECHO=\"-1\" Txt=\"录音棚\" />\n"
    "        <Item Name=\"USER\" EffectID=\"7\" bUser=\"True\" Depth=\"76\" ECHO=\"63\" Txt=\"自定义\" />\n"
    "    </AudioEffset>\n"
    "</Set>\n";

// The effects go after the closed Value element, as siblings of it; left empty, the file has no
// AudioEffset at all.
std::string SettingsFile(const std::string& items, const std::string& effects = "") {
    return "<?xml version=\"1.0\"?><Set><Value>" + items + "</Value>" + effects + "</Set>";
}

class AudioConfigFile : public testing::Test {
protected:
    // Hands the config back even when Load failed, so a test can look at what a failed load leaves
    // behind. The load's own result goes out through the optional pointer.
    AudioConfig Loaded(const std::string& text, bool* loaded = nullptr) {
        m_folder.Write("AudioDefConfig.xml", text);
        AudioConfig config(m_folder.Path("AudioDefConfig.xml"));
        const bool result = config.Load();
        if (loaded) *loaded = result;
        return config;
    }
    shelltest::TempFolder m_folder;
};

TEST_F(AudioConfigFile, WritesTheBuiltInSettingsInTheirLayoutAndReadsThemBack) {
    AudioConfig config(m_folder.Path("AudioDefConfig.xml"));
    ASSERT_TRUE(config.Save());
    // A byte for byte comparison: attribute order, indentation and the final line break are all
    // part of the expected layout.
    EXPECT_EQ(m_folder.Read("AudioDefConfig.xml"), kBuiltInFile);

    // A changed file reads back whole: values, texts, presets and both choices.
    config.FindItem(kItemKey)->Cur = -3;
    // The ampersand and angle brackets have to be escaped on writing and restored on reading for
    // the text to survive.
    config.FindItem(kItemVolume)->Txt = L"音量 & <主>";
    // The argument is an EffectID and not a position: 7 is the USER preset, the fourth in the
    // list. The default preset stays KTV, as checked below.
    config.SelectPreset(7);
    ASSERT_TRUE(config.Save());
    AudioConfig reread(m_folder.Path("AudioDefConfig.xml"));
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.FindItem(kItemKey)->Cur, -3);
    EXPECT_EQ(reread.FindItem(kItemVolume)->Txt, L"音量 & <主>");
    EXPECT_EQ(reread.CurrentPreset()->Name, L"USER");
    EXPECT_EQ(reread.DefaultPreset()->Name, L"KTV");
    EXPECT_EQ(reread.FileText(), config.FileText());
}

TEST_F(AudioConfigFile, TakesOnlyWhatTheFileCanHaveMeant) {
    struct Case {
        const char* what;
        const wchar_t* name;
        std::string item;
        int min, max, cur, def;
    };
    // A range is taken or refused as a pair: Min 10 with Max 5 falls back to -6..6, and Cur 3 is
    // then accepted within it. For the new item with 60..70, both 5 and 99 are refused, and the
    // expected 60 is the bound nearest to the starting value 50. Number texts may have leading
    // blanks, a plus sign or trailing letters: " 12abc" gives 12 and "+7" gives 7.
    const Case cases[] = {
        {"only KEY named keeps the built-in rest", L"KEY", R"(<Item Name="KEY" Min="-6" Max="6" Cur="2" Def="1"/>)", -6, 6, 2, 1},
        {"Min above Max keeps the built-in range", L"KEY", R"(<Item Name="KEY" Min="10" Max="5" Cur="3" Def="0"/>)", -6, 6, 3, 0},
        {"Cur outside the range keeps the built-in value", L"Accompany", R"(<Item Name="Accompany" Min="0" Max="200" Cur="300"/>)",
         0, 200, 60, 60},
        {"no Def takes it from Cur", L"TEMPO", R"(<Item Name="TEMPO" Min="64" Max="136" Cur="90"/>)", 64, 136, 90, 90},
        {"a new item starts at 0..100 and 50", L"NEW", R"(<Item Name="NEW"/>)", 0, 100, 50, 50},
        {"a new item's rejected values stay in its range", L"NEW", R"(<Item Name="NEW" Min="60" Max="70" Cur="5" Def="99"/>)",
         60, 70, 60, 60},
        {"numbers saturate into the int range", L"VOL",
         R"(<Item Name="VOL" Min="-99999999999" Max="99999999999" Cur=" 12abc" Def="+7"/>)", INT_MIN, INT_MAX, 12, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioConfig config = Loaded(SettingsFile(c.item));
        const Item* item = config.FindItem(c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Min, c.min);
        EXPECT_EQ(item->Max, c.max);
        EXPECT_EQ(item->Cur, c.cur);
        EXPECT_EQ(item->Def, c.def);
        // The melody item is absent from these files, so its built-in 62 shows that loading merges
        // into the built-in items and does not replace the set.
        EXPECT_EQ(config.FindItem(kItemMelody)->Cur, 62) << "an item the file does not name";
    }
}

TEST_F(AudioConfigFile, ChoosesPresetsByNameAndFallsBackToTheBuiltInOnes) {
    struct Case {
        const char* what;
        std::string effects;
        std::size_t count;
        const wchar_t* current;
        const wchar_t* defaults;
    };
    // Presets are replaced as a set, unlike items: one or more in the file push out the built-in
    // four, and none brings back those four. A CurSel that matches nothing, and a Def that is
    // absent, both end at the first preset of the list.
    const Case cases[] = {
        {"CurSel and Def by name",
         R"(<AudioEffset CurSel="B" Def="A"><Item Name="A" EffectID="2"/><Item Name="B" EffectID="3" bUser="True"/></AudioEffset>)",
         2, L"B", L"A"},
        {"an unknown CurSel makes the first current",
         R"(<AudioEffset CurSel="Z"><Item Name="A"/><Item Name="B"/></AudioEffset>)", 2, L"A", L"A"},
        {"no presets at all", R"(<AudioEffset CurSel="KTV"/>)", 4, L"KTV", L"KTV"},
        {"no AudioEffset", "", 4, L"KTV", L"KTV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioConfig config = Loaded(SettingsFile("", c.effects));
        EXPECT_EQ(config.Presets().size(), c.count);
        ASSERT_NE(config.CurrentPreset(), nullptr);
        EXPECT_EQ(config.CurrentPreset()->Name, c.current);
        EXPECT_EQ(config.DefaultPreset()->Name, c.defaults);
    }
    AudioConfig config = Loaded(SettingsFile(
        "", R"(<AudioEffset><Item Name="a" bUser="true" EffectID="x9"/><Item Name="b" bUser="True" ECHO="5"/></AudioEffset>)"));
    EXPECT_FALSE(config.GetPreset(0)->bUser) << "only \"True\" is true";
    // The text "x9" does not start with a number, so it reads as 0 and the 9 is not picked up.
    EXPECT_EQ(config.GetPreset(0)->EffectID, 0);
    // An absent Depth is -1, the same value the built-in presets that are not the user's carry.
    EXPECT_EQ(config.GetPreset(0)->Depth, -1);
    EXPECT_TRUE(config.GetPreset(1)->bUser);
    EXPECT_EQ(config.GetPreset(1)->ECHO, 5);
    // The file has two presets, so position 2 is past the end and gives null.
    EXPECT_EQ(config.GetPreset(2), nullptr);
}

TEST_F(AudioConfigFile, ABrokenFileLeavesTheBuiltInSettings) {
    // The last text declares an entity worth 9 and uses it as KEY's Cur; the value must not reach
    // the item.
    for (const std::string& text : {std::string(), std::string("not xml"), std::string("<Set><Value>"),
                                    std::string("<!DOCTYPE Set [<!ENTITY x \"9\">]><Set><Value><Item Name=\"KEY\" Cur=\"&x;\"/></Value></Set>")}) {
        SCOPED_TRACE(text);
        bool loaded = true;
        AudioConfig config = Loaded(text, &loaded);
        // Load may report true or false for these texts. What is ruled out is a load that succeeds
        // and has changed KEY from its built-in 0.
        EXPECT_FALSE(loaded && config.FindItem(kItemKey)->Cur != 0);
        // Compared with a config that was not loaded, so a change to some other item or preset
        // would show too.
        EXPECT_EQ(config.FileText(), AudioConfig(L"x").FileText());
    }
    AudioConfig missing(m_folder.Path("nowhere.xml"));
    EXPECT_FALSE(missing.Load());
    // Saving does not create a missing folder; it fails.
    EXPECT_FALSE(AudioConfig(m_folder.Path("no/folder.xml")).Save());
}

TEST(AudioConfigItem, SetByRatioTakesOnlyValuesWithinTheRange) {
    struct Case {
        int min, max, cur;
        float ratio;
        int expected;
    };
    // The value is Min plus the ratio's share of the range: 64 + 72 * 0.5 = 100. Halves round away
    // from zero, so 2.5 becomes 3 and -7.5 becomes -8. A result outside the range leaves Cur as it
    // was, as with 1.5 on 0..127. The full int range at 1.0 is refused as well: INT_MAX has no
    // exact float and rounds up to 2147483648, one above the range.
    const Case cases[] = {
        {-6, 6, 3, 0.5f, 0},        {64, 136, 90, 0.5f, 100},      {0, 127, 1, 1.0f, 127},
        {0, 127, 1, 1.5f, 1},       {0, 10, 1, 0.25f, 3},          {-10, 0, 1, 0.25f, -8},
        {INT_MIN, INT_MAX, 1, 1.0f, 1}, {INT_MIN, INT_MAX, 1, 0.0f, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " x " << c.ratio);
        Item item;
        item.Min = c.min;
        item.Max = c.max;
        item.Cur = c.cur;
        item.SetByRatio(c.ratio);
        EXPECT_EQ(item.Cur, c.expected);
    }
}

TEST(AudioConfigEditing, ResetAndPresetChoiceChangeOnlyWhatTheyMay) {
    AudioConfig config(L"unused.xml");
    config.FindItem(kItemKey)->Cur = 4;
    config.FindItem(kItemTempo)->Def = 500;   // outside its range: not taken back
    config.FindItem(kItemTempo)->Cur = 70;
    config.SelectPreset(5);
    config.ResetToDefaults();
    // KEY returns to its Def of 0. TEMPO keeps 70 below, because its Def of 500 lies outside
    // 64..136.
    EXPECT_EQ(config.FindItem(kItemKey)->Cur, 0);
    EXPECT_EQ(config.FindItem(kItemTempo)->Cur, 70);
    // The reset covers the preset too: Concert, chosen by its EffectID 5, gives way to the
    // default.
    EXPECT_EQ(config.CurrentPreset()->Name, L"KTV");
    // No preset has the EffectID 42, so the call returns 0 and the choice stays.
    EXPECT_EQ(config.SelectPreset(42), 0);
    EXPECT_EQ(config.CurrentPreset()->Name, L"KTV");
    // EffectID 1 is RecordingStudio, while position 1 in the list is Concert, so this tells the
    // two ways of counting apart.
    EXPECT_EQ(config.SelectPreset(1), 1);
    EXPECT_EQ(config.CurrentPreset()->Name, L"RecordingStudio");
}

}  // namespace
