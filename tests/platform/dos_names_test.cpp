// Tests of the DOS names: the shown names and aliases of a folder's entries, padding,
// and DOS mask matching.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace stelvan {
namespace {

// The names are given in any order; the shown names come back in host name order.
TEST(DosNamesTest, AFoldersEntriesAreShownByUniqueShortNames) {
  struct Case {
    const char* host;
    const char* shown;
  };
  const Case cases[] = {
      {".hidden", ""},                   // found by its host name only
      {"LONGNA~1.BAS", "LONGNA~1.BAS"},  // fits: the alias steps around it
      {"Prog.bas", "PROG.BAS"},          // the first of its case group
      {"README.TXT", "README.TXT"},      // upper case wins its group
      {"Readme.txt", "README~1.TXT"},
      {"a.b.c", "AB~1.C"},
      {"longnamefile.bas", "LONGNA~2.BAS"},
      {"prog.bas", "PROG~1.BAS"},
      {"readme.txt", "README~2.TXT"},
      {"r\xc3\xa9sum\xc3\xa9.doc", "R\x90SUM\x90.DOC"},  // code page 437 letters
      {"verylongname0.txt", "VERYLO~1.TXT"},
      {"verylongname1.txt", "VERYLO~2.TXT"},
      {"verylongname2.txt", "VERYLO~3.TXT"},
      {"verylongname3.txt", "VERYLO~4.TXT"},
      {"verylongname4.txt", "VERYLO~5.TXT"},
      {"verylongname5.txt", "VERYLO~6.TXT"},
      {"verylongname6.txt", "VERYLO~7.TXT"},
      {"verylongname7.txt", "VERYLO~8.TXT"},
      {"verylongname8.txt", "VERYLO~9.TXT"},
      {"verylongname9.txt", "VERYL~10.TXT"},  // eight characters with the longer number
  };
  std::vector<Named> entries;
  for (size_t i = std::size(cases); i-- > 0;)
    entries.push_back({cases[i].host, "", cases[i].host[0] == '.'});
  name_entries(entries);
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(cases[i].host);
    EXPECT_EQ(entries[i].host, cases[i].host);
    EXPECT_EQ(entries[i].shown, cases[i].shown);
  }
}

// A name's kind is the first character its short name keeps and its short extension,
// which all its shown names, plain or alias, share.
TEST(DosNamesTest, ANameAndItsShownNamesAreOfOneKind) {
  struct Case {
    const char* host;
    const char* kind;
    const char* shown;  // one of its shown names
  };
  const Case cases[] = {
      {"longname_program.bas", "L.BAS", "LONGNA~1.BAS"},
      {"longname_program.bas", "L.BAS", "LONG~123.BAS"},
      {"Prog.bas", "P.BAS", "PROG.BAS"},
      {"prog.basic", "P.BAS", "PROG~1.BAS"},
      {"readme", "R.", "README"},
      {"NOTE.", "N.", "NOTE~1"},
      {"a.b.c", "A.C", "AB~1.C"},
      {"+++.txt", "~.TXT", "~1.TXT"},
      {"~tilde.txt", "~.TXT", "~TILDE.TXT"},
      {"my file.txt", "M.TXT", "MYFILE~1.TXT"},
      {"r\xc3\xa9sum\xc3\xa9.doc", "R.DOC", "R\x90SUM\x90.DOC"},
      {"\xc3\xa9t\xc3\xa9.doc", "\x90.DOC", "\x90T\x90.DOC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(host_name_kind(c.host), c.kind);
    EXPECT_EQ(name_kind(dos_form(c.host)), c.kind);
    EXPECT_EQ(name_kind(c.shown), c.kind);
  }
}

TEST(DosNamesTest, BlanksAtTheEndOfEitherPartArePadding) {
  EXPECT_EQ(without_padding("PBSCR   .INC"), "PBSCR.INC");
  EXPECT_EQ(without_padding("A.BAS  "), "A.BAS");
  EXPECT_EQ(without_padding("MY FILE.TXT"), "MY FILE.TXT");
  EXPECT_EQ(without_padding("   "), "");
}

TEST(DosMaskTest, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "PROG.BAS", true},
      {"*.*", "README", true},
      {"*.BAS", "PROG.BAS", true},
      {"*.BAS", "PROG.TXT", false},
      {"*.bas", "PROG.BAS", true},
      {"*", "README", true},
      {"*", "PROG.BAS", false},
      {"*.", "README", true},
      {"*.", "PROG.BAS", false},
      {"PROG.BAS", "PROG.BAS", true},
      {"PROG", "PROG.BAS", false},
      {"P?OG.BAS", "PROG.BAS", true},
      {"PROG?.BAS", "PROG.BAS", true},  // "?" matches nothing at the end of a part
      {"PR?G.BAS", "PRG.BAS", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"??", "A", true},
      {"*.B?", "X.B", true},
      {"*.B?S", "X.BAS", true},
      {"*.B?S", "X.BS", false},
      {"P*X.BAS", "PROG.BAS", true},  // "*" fills its part
      {"A*.*", "B.C", false},
      {"*.*", ".", true},
      {"*", "..", true},
      {"*.BAS", "..", false},
      {"LONGNA~1.BAS", "LONGNA~1.BAS", true},
      {"", "PROG.BAS", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
    EXPECT_EQ(dos_mask_matches(c.mask, c.name), c.matches);
  }
}

}  // namespace
}  // namespace stelvan
