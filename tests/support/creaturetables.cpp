/*
 * Supplies a small, self-consistent set of creature rules: 2DA tables, ini-style resources and the
 * texts that their string references point to. The three public functions return separate pieces
 * that belong together, since table cells hold row numbers of other tables, names of other
 * resources and keys of the text map. Row order is therefore part of the data, and a row inserted
 * in the middle of a table shifts what other cells refer to. Some references lead nowhere, which
 * gives tests missing, blank and out-of-range input next to the regular rows.
 */
#include "support/creaturetables.h"

#include "support/objectmodelfixture.h"

namespace krtest {

namespace {

using Cells = std::map<std::string, std::string>;

// A table whose rows give only the cells they use; every other cell is "****".
std::string Table(const std::vector<std::string>& columns, const std::vector<Cells>& rows) {
    // Rows become plain lists of cells in the order of `columns`, because TwoDaText receives only
    // the column names and the cell text. A row with no cells at all still takes its place, so
    // later row numbers do not move.
    std::vector<std::vector<std::string>> cells;
    for (const Cells& row : rows) {
        std::vector<std::string> line;
        // The walk goes over the columns and not over the row's own cells. A key that matches no
        // column is dropped without an error, and the match is case-sensitive: "Label" given to a
        // table whose column is "LABEL" would leave that cell empty.
        for (const std::string& column : columns) {
            const auto found = row.find(column);
            line.push_back(found == row.end() ? std::string() : found->second);
        }
        cells.push_back(line);
    }
    return TwoDaText(columns, cells);
}

// A one-column table.
std::string Column(const std::string& column, const std::vector<std::string>& values) {
    // An empty value still makes a row, with the same result as a cell left out. In pskill_war the
    // last of the six values is empty, so the table has six rows and row 5 is blank.
    std::vector<Cells> rows;
    for (const std::string& value : values) rows.push_back({{column, value}});
    return Table({column}, rows);
}

// Builds the class table from twelve written-out rows, 0 to 11, followed by generated fillers.
// Other tables refer to these rows by number: the package "Mys" has ClassID 9, which is Mystic,
// and "Cap" has 5, which is Capped. New named classes belong at the end of the list, or those
// references would point to the wrong class.
std::string ClassTable() {
    const std::vector<std::string> columns = {
        "Label", "Name", "HitDie", "AttackBonusTable", "SavingThrowTable", "SkillsTable", "FeatsTable",
        "BonusFeatsTable", "SkillPointBase", "SpellGainTable", "SpellKnownTable", "PlayerClass", "MaxLevel",
        "Str", "Dex", "Con", "Wis", "Int", "Cha", "PrimaryAbil", "AlignRestrict", "AlignRstrctType",
        "InvertRestrict", "PreReqTable"};
    const Cells abilities = {{"Str", "10"}, {"Dex", "10"}, {"Con", "10"}, {"Wis", "10"}, {"Int", "10"}, {"Cha", "10"}};
    // Fills in the ability scores that a row leaves out. The row is taken by value, so the
    // additions go to a copy that is then returned. The rows written without this helper give all
    // six scores themselves, except Broken, which sets only Str and leaves the other five empty.
    auto with = [&](Cells cells) {
        // emplace does nothing when the key is already there, so a score given by the row wins
        // over the 10 from the defaults.
        for (const auto& [column, value] : abilities) cells.emplace(column, value);
        return cells;
    };
    // The rows differ in what they leave out or get wrong. Nameless has no Name at all, while
    // EmptyName refers to text 199, which CreatureRuleTexts does not hold. Broken names tables
    // that do not exist, has a hit die of 0, a negative Str, a PlayerClass that is not a number
    // and a huge SkillPointBase. The restriction cells are hexadecimal text, as in "0x18".
    // SkillsTable, FeatsTable, BonusFeatsTable, PreReqTable and the two spell table cells must
    // otherwise match a name returned by CreatureRuleTables.
    std::vector<Cells> rows = {
        {{"Label", "Warrior"}, {"Name", "100"}, {"HitDie", "8"}, {"AttackBonusTable", "CLS_ATK_1"},
         {"SkillsTable", "cskill_war"}, {"FeatsTable", "cfeat_war"}, {"BonusFeatsTable", "cbonus_war"},
         {"SkillPointBase", "2"}, {"PlayerClass", "1"}, {"MaxLevel", "0"}, {"Str", "16"}, {"Dex", "12"},
         {"Con", "14"}, {"Wis", "10"}, {"Int", "8"}, {"Cha", "9"}, {"PrimaryAbil", "STR"}},
        with({{"Label", "Brute"}, {"Name", "101"}, {"HitDie", "10"}, {"AttackBonusTable", "CLS_ATK_1"},
              {"SkillsTable", "cskill_war"}, {"FeatsTable", "cfeat_war"}, {"SkillPointBase", "2"},
              {"PlayerClass", "0"}, {"PrimaryAbil", "CON"}}),
        {{"Label", "Priest"}, {"Name", "102"}, {"HitDie", "8"}, {"AttackBonusTable", "CLS_ATK_2"},
         {"SkillsTable", "cskill_pri"}, {"FeatsTable", "cfeat_pri"}, {"SkillPointBase", "2"},
         {"SpellGainTable", "cgain_pri"}, {"PlayerClass", "1"}, {"Str", "10"}, {"Dex", "10"}, {"Con", "12"},
         {"Wis", "14"}, {"Int", "10"}, {"Cha", "10"}, {"PrimaryAbil", "WIS"}},
        with({{"Label", "Nameless"}, {"HitDie", "6"}, {"PlayerClass", "1"}}),
        with({{"Label", "EmptyName"}, {"Name", "199"}, {"HitDie", "6"}, {"PlayerClass", "1"}}),
        with({{"Label", "Capped"}, {"Name", "105"}, {"HitDie", "6"}, {"PlayerClass", "1"}, {"MaxLevel", "2"},
              {"PrimaryAbil", "DEX"}}),
        with({{"Label", "Zealot"}, {"Name", "106"}, {"HitDie", "10"}, {"PlayerClass", "1"}, {"AlignRestrict", "0x08"},
              {"AlignRstrctType", "0x02"}, {"InvertRestrict", "1"}}),
        with({{"Label", "Elite"}, {"Name", "107"}, {"HitDie", "10"}, {"PlayerClass", "1"},
              {"PreReqTable", "creq_elite"}}),
        with({{"Label", "NeutralHater"}, {"Name", "108"}, {"HitDie", "6"}, {"PlayerClass", "1"},
              {"AlignRestrict", "0x01"}, {"AlignRstrctType", "0x03"}, {"InvertRestrict", "0"}}),
        {{"Label", "Mystic"}, {"Name", "109"}, {"HitDie", "4"}, {"AttackBonusTable", "CLS_ATK_3"},
         {"SpellGainTable", "cgain_mys"}, {"SpellKnownTable", "cknown_mys"}, {"PlayerClass", "1"}, {"Str", "10"},
         {"Dex", "10"}, {"Con", "10"}, {"Wis", "10"}, {"Int", "10"}, {"Cha", "16"}, {"PrimaryAbil", "CHA"}},
        with({{"Label", "Impossible"}, {"Name", "110"}, {"HitDie", "6"}, {"AlignRestrict", "0x18"},
              {"AlignRstrctType", "0x02"}, {"InvertRestrict", "1"}}),
        {{"Label", "Broken"}, {"Name", "111"}, {"HitDie", "0"}, {"SkillsTable", "nosuchtable"},
         {"FeatsTable", "nosuchtable"}, {"BonusFeatsTable", "nosuchtable"}, {"SkillPointBase", "2000000000"},
         {"SpellGainTable", "nosuchtable"}, {"SpellKnownTable", "nosuchtable"}, {"PlayerClass", "x"},
         {"MaxLevel", "0"}, {"Str", "-5"}, {"PrimaryAbil", "str"}, {"PreReqTable", "nosuchtable"}},
    };
    // Starting at the current size keeps the label and the string reference in step with the row
    // number: the first filler is row 12, labelled "Filler12", with Name 1012. CreatureRuleTexts
    // supplies the matching texts and has its own literal 12 as the start. Fillers leave
    // PlayerClass empty.
    for (int row = static_cast<int>(rows.size()); row <= kLastFixtureClass; ++row)
        rows.push_back(with({{"Label", "Filler" + std::to_string(row)}, {"Name", std::to_string(1000 + row)}, {"HitDie", "6"}}));
    return Table(columns, rows);
}

// Builds the feat table from a sparse map of named feats, with plain placeholder rows in the gaps.
// The table ends at kSkillPointFeat, so that constant must stay the highest; a named feat above it
// would never be written.
std::string FeatTable() {
    const std::vector<std::string> columns = {
        "LABEL", "FEAT", "SUCCESSOR", "PREREQFEAT1", "PREREQFEAT2", "OrReqFeat0", "OrReqFeat1", "OrReqFeat2",
        "OrReqFeat3", "OrReqFeat4", "MINATTACKBONUS", "MINSTR", "MINDEX", "MININT", "MINWIS", "MINSPELLLVL",
        "REQSKILL", "MinLevel", "MinLevelClass", "MaxLevel", "PreReqEpic", "GAINMULTIPLE"};
    // The keys are row numbers, but the cells that refer to other feats hold literal digits.
    // Cleave's SUCCESSOR "5" and GreatCleave's PREREQFEAT1 "4" have to agree with the constants of
    // those two feats, and the same goes for the feat numbers in the class, race, domain and
    // preference tables. Changing a constant means changing these cells as well. Two constants
    // with the same value would lose a feat, since the map keeps only one entry for a key.
    const std::map<int, Cells> named = {
        {kAlphaFeat, {{"LABEL", "Alpha"}}},
        {kBetaFeat, {{"LABEL", "Beta"}}},
        {kGammaFeat, {{"LABEL", "Gamma"}}},
        {kStrongFeat, {{"LABEL", "Strong"}, {"MINSTR", "15"}}},
        {kCleaveFeat, {{"LABEL", "Cleave"}, {"SUCCESSOR", "5"}}},
        {kGreatCleaveFeat, {{"LABEL", "GreatCleave"}, {"PREREQFEAT1", "4"}}},
        {kEpicFeat, {{"LABEL", "Epic"}, {"PreReqEpic", "1"}}},
        {kEitherFeat, {{"LABEL", "Either"}, {"OrReqFeat0", "0"}, {"OrReqFeat2", "1"}}},
        {kSpellFeat, {{"LABEL", "SpellFeat"}, {"MINSPELLLVL", "1"}}},
        {kSkillFeat, {{"LABEL", "SkillFeat"}, {"REQSKILL", "1"}}},
        {kLevelFeat, {{"LABEL", "LevelFeat"}, {"MinLevel", "5"}, {"MinLevelClass", "0"}}},
        {kMaxLevelFeat, {{"LABEL", "MaxLevelFeat"}, {"MaxLevel", "2"}}},
        {kAttackFeat, {{"LABEL", "AttackFeat"}, {"MINATTACKBONUS", "3"}}},
        {kMultiFeat, {{"LABEL", "Multi"}, {"GAINMULTIPLE", "1"}}},
        {kAutoFeat, {{"LABEL", "Auto"}, {"SUCCESSOR", "15"}}},
        {kAutoUpgradeFeat, {{"LABEL", "AutoUpgrade"}, {"OrReqFeat0", "13"}}},
        {kDomainFeatA, {{"LABEL", "DomainA"}}},
        {kDomainFeatB, {{"LABEL", "DomainB"}}},
        {kIntFeat, {{"LABEL", "IntFeat"}, {"MININT", "14"}}},
        {kWisFeat, {{"LABEL", "WisFeat"}, {"MINWIS", "14"}}},
        {kDexFeat, {{"LABEL", "DexFeat"}, {"MINDEX", "14"}}},
        // Fails on strength before the spell level would be computed.
        {kOrderFeat, {{"LABEL", "Order"}, {"MINSTR", "30"}, {"MINSPELLLVL", "1"}}},
        {kRacialFeat, {{"LABEL", "Racial"}}},
        {kSkillPointFeat, {{"LABEL", "SkillPoint"}}},
    };
    std::vector<Cells> rows;
    for (int row = 0; row <= kSkillPointFeat; ++row) {
        const auto found = named.find(row);
        // The cells are copied, which lets the code below add to them while the map stays
        // constant. A row without a named feat gets only a label, such as "Feat" and its number,
        // so its FEAT and GAINMULTIPLE cells stay empty.
        Cells cells = found != named.end() ? found->second : Cells{{"LABEL", "Feat" + std::to_string(row)}};
        if (found != named.end()) {
            // The string reference is 600 plus the row, so feat 5 points to 605, "Feat name 5" in
            // CreatureRuleTexts. The last row gets 658 instead, whatever its row number, and that
            // text is not in the map.
            cells.emplace("FEAT", std::to_string(600 + (row == kSkillPointFeat ? 58 : row)));
            // Only fills the gap: Multi already has GAINMULTIPLE "1" and keeps it, while the other
            // named feats get "0".
            cells.emplace("GAINMULTIPLE", "0");
        }
        rows.push_back(cells);
    }
    return Table(columns, rows);
}

}  // namespace

// Returns each table under its resource name. A cell that names a table needs an entry spelled the
// same way here, as "cskill_war" in the Warrior row does. The name "nosuchtable" must stay out of
// the list, because the class, package and race rows use it as a reference that cannot be
// resolved.
FixtureFiles CreatureRuleTables() {
    // Links between tables go by row number. The domain Sun has "2" under Level_1, which is the
    // spell DomainOne with Cleric level 1, and Stone has "3" under Level_0, which is DomainZero
    // with Cleric level 0. In baseitems, F6 to F14 only hold places so that Lantern lands on row
    // 15. The preference lists mix valid rows with a blank cell and numbers past the end, such as
    // skill 99 where there are six skills and spell 999 where there are six spells. In creq_elite
    // the type "feat" differs from "FEAT" only in case.
    return {
        {"classes", ClassTable()},
        {"feat", FeatTable()},
        {"skills", Table({"Label", "Name"}, {{{"Label", "Climb"}, {"Name", "500"}}, {{"Label", "Lore"}, {"Name", "501"}},
                                             {{"Label", "Hide"}, {"Name", "502"}}, {{"Label", "Spot"}, {"Name", "503"}},
                                             {{"Label", "Craft"}, {"Name", "504"}}, {{"Label", "Tumble"}, {"Name", "505"}}})},
        {"spells", Table({"Label", "Name", "Innate", "Bard", "Cleric", "Druid", "Paladin", "Ranger", "Wiz_Sorc"},
                         {{{"Label", "Glow"}, {"Cleric", "0"}, {"Wiz_Sorc", "0"}},
                          {{"Label", "Bless"}, {"Cleric", "1"}},
                          {{"Label", "DomainOne"}, {"Cleric", "1"}},
                          {{"Label", "DomainZero"}, {"Cleric", "0"}},
                          {{"Label", "Dart"}, {"Wiz_Sorc", "1"}},
                          {{"Label", "Blaze"}, {"Innate", "3"}}})},
        {"domains", Table({"Label", "GrantedFeat", "Level_0", "Level_1"},
                          {{{"Label", "Sun"}, {"GrantedFeat", "16"}, {"Level_1", "2"}},
                           {{"Label", "Stone"}, {"GrantedFeat", "17"}, {"Level_0", "3"}}})},
        {"packages",
         Table({"Label", "ClassID", "Attribute", "SkillPref2DA", "FeatPref2DA", "SpellPref2DA", "Equip2DA", "Domain1",
                "Domain2"},
               {{{"Label", "War0"}, {"ClassID", "0"}, {"Attribute", "DEX"}, {"SkillPref2DA", "pskill_war"},
                 {"FeatPref2DA", "pfeat_war"}, {"Equip2DA", "pequip_war"}},
                {{"Label", "War1"}, {"ClassID", "0"}, {"Attribute", "CON"}, {"SkillPref2DA", "pskill_war"},
                 {"FeatPref2DA", "pfeat_war"}, {"Equip2DA", "pequip_war"}},
                {{"Label", "Pri"}, {"ClassID", "2"}, {"Attribute", "WIS"}, {"SkillPref2DA", "pskill_pri"},
                 {"FeatPref2DA", "pfeat_pri"}, {"SpellPref2DA", "pspell_pri"}, {"Domain1", "0"}, {"Domain2", "1"}},
                {{"Label", "Mys"}, {"ClassID", "9"}, {"Attribute", "CHA"}, {"SpellPref2DA", "pspell_mys"}},
                {{"Label", "Cap"}, {"ClassID", "5"}, {"Attribute", "DEX"}},
                {{"Label", "Broken"}, {"ClassID", "11"}, {"Attribute", "XYZ"}, {"SkillPref2DA", "nosuchtable"},
                 {"FeatPref2DA", "nosuchtable"}, {"SpellPref2DA", "nosuchtable"}, {"Equip2DA", "nosuchtable"},
                 {"Domain1", "99"}, {"Domain2", "-5"}},
                {{"Label", "Zeal"}, {"ClassID", "6"}},
                {{"Label", "Hater"}, {"ClassID", "8"}}})},
        {"cskill_war", Table({"SkillIndex", "ClassSkill"}, {{{"SkillIndex", "0"}, {"ClassSkill", "1"}},
                                                           {{"SkillIndex", "1"}, {"ClassSkill", "0"}},
                                                           {{"SkillIndex", "2"}, {"ClassSkill", "1"}},
                                                           {{"SkillIndex", "3"}, {"ClassSkill", "0"}}})},
        {"cskill_pri", Table({"SkillIndex", "ClassSkill"}, {{{"SkillIndex", "1"}, {"ClassSkill", "1"}}})},
        {"cfeat_war", Table({"FeatIndex", "List", "GrantedOnLevel"},
                            {{{"FeatIndex", "3"}, {"List", "1"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "0"}, {"List", "0"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "1"}, {"List", "0"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "2"}, {"List", "2"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "4"}, {"List", "0"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "5"}, {"List", "0"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "14"}, {"List", "3"}, {"GrantedOnLevel", "2"}},
                             {{"FeatIndex", "15"}, {"List", "3"}, {"GrantedOnLevel", "3"}},
                             {{"FeatIndex", "12"}, {"List", "7"}, {"GrantedOnLevel", "-1"}}})},
        {"cfeat_pri", Table({"FeatIndex", "List", "GrantedOnLevel"},
                            {{{"FeatIndex", "0"}, {"List", "0"}, {"GrantedOnLevel", "-1"}},
                             {{"FeatIndex", "8"}, {"List", "0"}, {"GrantedOnLevel", "-1"}}})},
        {"cbonus_war", Column("Bonus", {"1", "0", "0", "1", "0", "0", "0", "0", "0", "0"})},
        {"pskill_war", Column("SkillIndex", {"0", "3", "2", "1", "99", ""})},
        {"pskill_pri", Column("SkillIndex", {"1"})},
        {"pfeat_war", Column("FEATINDEX", {"3", "2", "0", "1", "4", "5", "16", "12", ""})},
        {"pfeat_pri", Column("FEATINDEX", {"8", "0"})},
        {"pequip_war", Column("Label", {"helm_a", "sword_a", "lantern_a", "chest_a", "nosuchitem"})},
        {"pspell_pri", Column("SpellIndex", {"0", "1", "4", "5", "", "999"})},
        {"pspell_mys", Column("SpellIndex", {"0", "4", "0"})},
        {"cgain_pri", Table({"NumSpellLevels", "SpellLevel0", "SpellLevel1", "SpellLevel2"},
                            {{{"NumSpellLevels", "2"}, {"SpellLevel0", "2"}, {"SpellLevel1", "3"}},
                             {{"NumSpellLevels", "2"}, {"SpellLevel0", "3"}, {"SpellLevel1", "3"}},
                             {{"NumSpellLevels", "3"}, {"SpellLevel0", "3"}, {"SpellLevel1", "3"}, {"SpellLevel2", "1"}}})},
        {"cgain_mys", Table({"NumSpellLevels", "SpellLevel0", "SpellLevel1"},
                            {{{"NumSpellLevels", "2"}, {"SpellLevel0", "3"}, {"SpellLevel1", "2"}}})},
        {"cknown_mys", Table({"SpellLevel0", "SpellLevel1"}, {{{"SpellLevel0", "2"}, {"SpellLevel1", "3"}}})},
        {"creq_elite", Table({"ReqType", "ReqParam1", "ReqParam2"},
                             {{{"ReqType", "FEAT"}, {"ReqParam1", "0"}},
                              {{"ReqType", "FEATOR"}, {"ReqParam1", "1"}},
                              {{"ReqType", "FEATOR"}, {"ReqParam1", "2"}},
                              {{"ReqType", "FEATOR"}, {"ReqParam1", "13"}},
                              {{"ReqType", "RACE"}, {"ReqParam1", "0"}},
                              {{"ReqType", "RACE"}, {"ReqParam1", "1"}},
                              {{"ReqType", "BAB"}, {"ReqParam1", "3"}},
                              {{"ReqType", "SKILL"}, {"ReqParam1", "1"}, {"ReqParam2", "4"}},
                              {{"ReqType", "feat"}, {"ReqParam1", "5"}},
                              {{"ReqType", "SKILL"}, {"ReqParam1", "77"}, {"ReqParam2", "1"}}})},
        {"crtemplates", Table({"NAME", "STRREF"}, {{{"NAME", "Alpha"}, {"STRREF", "800"}},
                                                   {{"NAME", "Beta"}, {"STRREF", "801"}},
                                                   {{"NAME", "Gamma"}, {"STRREF", "802"}},
                                                   {{"NAME", "Odd"}, {"STRREF", "803"}},
                                                   {{"NAME", "Missing"}, {"STRREF", "804"}},
                                                   {{"NAME", "Full"}, {"STRREF", "805"}},
                                                   {{"NAME", "Huge"}, {"STRREF", "806"}},
                                                   {{"NAME", "Slash"}, {"STRREF", "807"}},
                                                   {{"NAME", "All"}, {"STRREF", "808"}},
                                                   {{"NAME", "Hide"}, {"STRREF", "809"}},
                                                   {{"NAME", "Claws"}, {"STRREF", "811"}},
                                                   {{"NAME", "Meta"}, {"STRREF", "812"}}})},
        {"racialtypes",
         Table({"Label", "Name", "FeatsTable", "StrAdjust", "DexAdjust", "ConAdjust", "IntAdjust", "WisAdjust",
                "ChaAdjust"},
               {{{"Label", "Human"}, {"Name", "300"}, {"FeatsTable", "rfeat_human"}, {"IntAdjust", "0"}},
                {{"Label", "Elf"}, {"Name", "301"}, {"FeatsTable", "rfeat_elf"}, {"DexAdjust", "2"}},
                {{"Label", "Orc"}, {"Name", "302"}, {"FeatsTable", "nosuchtable"}, {"IntAdjust", "-2"}},
                {{"Label", "Nameless"}, {"Name", "0"}},
                {{"Label", "Mountainfolkish"}, {"Name", "304"}, {"IntAdjust", "4"}}})},
        {"rfeat_human", Table({"Label", "FeatIndex"}, {{{"Label", "Racial"}, {"FeatIndex", "22"}},
                                                      {{"Label", "Again"}, {"FeatIndex", "22"}},
                                                      {{"Label", "Empty"}}})},
        {"rfeat_elf", Table({"Label", "FeatIndex"}, {{{"Label", "Racial"}, {"FeatIndex", "22"}}})},
        {"gender", Table({"NAME", "GENDER"}, {{{"NAME", "700"}, {"GENDER", "M"}}, {{"NAME", "701"}, {"GENDER", "F"}},
                                              {{"NAME", "702"}, {"GENDER", "B"}}, {{"NAME", "703"}, {"GENDER", "O"}},
                                              {{"NAME", "704"}, {"GENDER", "N"}}})},
        {"appearance", Table({"LABEL", "STRING_REF", "MODELTYPE"},
                             {{{"LABEL", "Person"}, {"STRING_REF", "900"}, {"MODELTYPE", "P"}},
                              {{"LABEL", "Beast"}, {"STRING_REF", "901"}, {"MODELTYPE", "F"}},
                              {{"LABEL", "Hidden"}, {"STRING_REF", "0"}, {"MODELTYPE", "F"}},
                              {{"LABEL", "NoRef"}, {"STRING_REF", "-1"}, {"MODELTYPE", "F"}},
                              {{"LABEL", "LabelOnly"}, {"MODELTYPE", "S"}},
                              {{"MODELTYPE", "S"}}})},
        {"portraits", Column("BaseResRef", {"", "hu_m_"})},
        {"baseitems",
         Table({"label", "Name", "InvSlotWidth", "InvSlotHeight", "EquipableSlots", "WeaponType"},
               {{{"label", "Claw"}, {"InvSlotWidth", "1"}, {"InvSlotHeight", "1"}, {"EquipableSlots", "0x1C000"},
                 {"WeaponType", "1"}},
                {{"label", "Bite"}, {"InvSlotWidth", "1"}, {"InvSlotHeight", "1"}, {"EquipableSlots", "0x1C000"},
                 {"WeaponType", "2"}},
                {{"label", "Hide"}, {"InvSlotWidth", "1"}, {"InvSlotHeight", "1"}, {"EquipableSlots", "0x20000"}},
                {{"label", "Helmet"}, {"InvSlotWidth", "2"}, {"InvSlotHeight", "2"}, {"EquipableSlots", "0x00001"}},
                {{"label", "Sword"}, {"InvSlotWidth", "1"}, {"InvSlotHeight", "3"}, {"EquipableSlots", "0x00030"},
                 {"WeaponType", "3"}},
                {{"label", "Chest"}, {"InvSlotWidth", "2"}, {"InvSlotHeight", "3"}, {"EquipableSlots", "0x00002"}},
                {{"label", "F6"}}, {{"label", "F7"}}, {{"label", "F8"}}, {{"label", "F9"}}, {{"label", "F10"}},
                {{"label", "F11"}}, {{"label", "F12"}}, {{"label", "F13"}}, {{"label", "F14"}},
                {{"label", "Lantern"}, {"InvSlotWidth", "1"}, {"InvSlotHeight", "2"}, {"EquipableSlots", "0x00020"}}})},
        {"iprp_costtable", Table({"Name", "Label"}, {{{"Name", "IPRP_BASE"}, {"Label", "Base"}},
                                                     {{"Name", "IPRP_BONUSCOST"}, {"Label", "Bonus"}}})},
        {"iprp_bonuscost", Column("Cost", {"0", "1", "4", "9"})},
    };
}

// Returns the ini texts under names built from a prefix and the lower-case label or template name.
// The whole name is cut to 16 characters, the limit of a key file's name field: NeutralHater
// becomes "class_neutralhat" and Mountainfolkish becomes "race_mountainfol". The section headings
// carry the same shortened label. The template Missing is listed in crtemplates but has no entry
// here.
FixtureFiles CreatureRuleIniResources() {
    // Several entries have counts and numbered keys that do not agree. The human race announces
    // three unequipped items but lists only 1 and 3, and the Huge template claims up to two
    // billion entries while giving three feats, out of order. Labels differ in case from the
    // tables, as "blaze" does from the spell Blaze, and some, such as "nosuchskill", match no row.
    // GENDER=Q has no counterpart among the letters of the gender table.
    return {
        {"class_warrior",
         "[WARRIOR 1 Primary]\nONBLOCKED=w_blocked\nONHEARTBEAT=w_heartbeat\nONNOTICE=w_notice\n"
         "ONSPELLCASTAT=w_spellat\nONMELEEATTACKED=w_attacked\nONDAMAGED=w_damaged\nONINVENTORYDISTURBED=w_disturbed\n"
         "ONENDCOMBATROUND=w_endround\nONDIALOGUE=w_dialogue\nONSPAWN=w_spawn\nONRESTED=w_rested\nONDEATH=w_death\n"},
        {"class_neutralhat", "[NEUTRALHAT 1 Primary]\nONSPAWN=nh_spawn\n"},
        {"race_human",
         "[HUMAN]\nALIGNGOODEVIL=70\nALIGNLAWCHAOS=20\nSTR=1\nCHA=255\nPORTRAIT=hu_m_\nGENDER=F\nCOLOR_SKIN=4\n"
         "COLOR_HAIR=5\nCOLOR_TATTOO1=6\nCOLOR_TATTOO2=7\nPHENOTYPE=2\nHEAD=helm_a\nCHEST=0\nRHAND=sword_a\n"
         "UNEQUIPPEDCOUNT=3\nUNEQUIPPED1=lantern_a\nUNEQUIPPED3=helm_a\n"},
        {"race_mountainfol", "[MOUNTAINFOL]\nALIGNGOODEVIL=10\nGENDER=Q\nCON=2\n"},
        {"tmlt_alpha", "[ALPHA]\nNEWHD=10\n"},
        {"tmlt_beta", "[BETA]\nNEWHD=8\n"},
        {"tmlt_gamma", "[GAMMA]\nNEWHD=12\n"},
        {"tmlt_odd", "[ODD]\nNEWHD=7\n"},
        {"tmlt_full",
         "[FULL]\nSTR=2\nDEX=-1\nCON=3\nINT=1\nWIS=4\nCHA=-2\nSAVEFORT=1\nSAVEREF=2\nSAVEWILL=-3\nALIGNGOODEVIL=10\n"
         "ALIGNLAWCHAOS=90\nSUBRACESTRREF=810\nSUBRACE=Ignored\nNEWRACE=elf\nBONUSAC=3\nSPECIALABILITYCOUNT=2\n"
         "SPECIALABILITYLABEL1=blaze\nSPECIALABILITYCASTERLEVEL1=7\nSPECIALABILITYQUICKEN1=1\n"
         "SPECIALABILITYSPONTANEOUSLYCAST1=1\nSPECIALABILITYLABEL2=unknownspell\nSKILLCOUNT=3\nSKILLLABEL1=hide\n"
         "SKILLRANK1=3\nSKILLLABEL2=nosuchskill\nSKILLLABEL3=Spot\nFEATCOUNT=2\nFEATLABEL1=alpha\nFEATLABEL2=nosuch\n"},
        {"tmlt_huge",
         "[HUGE]\nSPECIALABILITYCOUNT=100000\nSKILLCOUNT=2000000000\nFEATCOUNT=99999\nFEATLABEL1=beta\nFEATLABEL3=ALPHA\n"
         "FEATLABEL2=gamma\n"},
        {"tmlt_slash", "[SLASH]\nCWSLASH=claw_b\n"},
        {"tmlt_all", "[ALL]\nCWALL=claw_c\n"},
        {"tmlt_hide", "[HIDE]\nCQUALITIES=hide_a\n"},
        {"tmlt_claws", "[CLAWS]\nCLAW1=claw_a\nCLAW2=nosuchitem\nCLAW3=bite_a\n"},
        {"tmlt_meta",
         "[META]\nSPECIALABILITYCOUNT=1\nSPECIALABILITYLABEL1=Blaze\nSPECIALABILITYEMPOWER1=2\nSPECIALABILITYEXTEND1=1\n"
         "SPECIALABILITYMAXIMIZE1=1\nSPECIALABILITYREADIED1=1\nSPECIALABILITYUNLIMITEDUSE1=3\n"},
    };
}

// Returns the texts by string reference, the number found in the Name, FEAT, STRREF and STRING_REF
// cells. Fixed entries come first and the regular ranges are added by loops afterwards. References
// used by a table but absent from this map, such as 199 of the class EmptyName, are the cases of a
// name that cannot be looked up.
std::map<uint32_t, std::string> CreatureRuleTexts() {
    // Many texts differ from the label of their row, for example "Climbing" for the skill Climb,
    // so a result shows whether it came from the label or from the text. The messages contain %d
    // and %s, and their kind and order are part of the data: 40555 takes the number of ranks first
    // and the skill name second. Exchanging them would no longer fit a caller that passes a number
    // and then a string.
    std::map<uint32_t, std::string> texts = {
        {100, "Warrior"}, {101, "Brute"}, {102, "Priest"}, {105, "Capped"}, {106, "Zealot"}, {107, "Elite"},
        {108, "Neutral Hater"}, {109, "Mystic"}, {110, "Impossible"}, {111, "Broken"},
        {300, "Human"}, {301, "Elf"}, {302, "Orc"}, {304, "Mountain Folk"},
        {500, "Climbing"}, {501, "Lore"}, {502, "Hiding"}, {503, "Spotting"}, {504, "Crafting"}, {505, "Tumbling"},
        {700, "Male"}, {701, "Female"}, {702, "Both"}, {703, "Other"}, {704, "None"},
        {810, "Shadowed"}, {900, "Person"}, {901, "Beast"},
        {8129, "The file %s could not be written."}, {8130, "Warning"},
        {40553, "The class level may not exceed %d."}, {40554, "The alignment does not allow this class."},
        {40555, "Needs %d ranks in %s."}, {40556, "Needs the feat %s."},
        {40557, "Base attack bonus %d is below %d."}, {40559, "Needs one of: %s"}, {40560, "Only for: %s"},
        {40561, ", "}, {83296, "The character level may not exceed %d."},
    };
    // Covers 600 to 622, which takes in feat 22, the one granted by the race tables.
    for (uint32_t feat = 0; feat <= 22; ++feat) texts[600 + feat] = "Feat name " + std::to_string(feat);
    // Must start at the first generated class row. ClassTable writes out rows 0 to 11, whose names
    // use the references around 100, so row 12 with reference 1012 is the first to need a text
    // from here.
    for (int row = 12; row <= kLastFixtureClass; ++row) texts[static_cast<uint32_t>(1000 + row)] = "Filler " + std::to_string(row);
    // Here emplace matters: 810 is already "Shadowed", the subrace text of the Full template, and
    // stays so. Assigning with [] would replace it with "Template 810".
    for (uint32_t id = 800; id <= 812; ++id) texts.emplace(id, "Template " + std::to_string(id));
    return texts;
}

}  // namespace krtest
