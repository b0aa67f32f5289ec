// The manual page against the program itself: every option that --help shows is
// documented under OPTIONS, and the page carries the version that --version reports.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>

#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

std::string read_man_page() {
  return test::read_file(STELVAN_SOURCE_DIR "/man/stelvan.1");
}

// The page's source as plain text: font changes and zero-width marks dropped, escaped
// minus signs and backslashes written as themselves.
std::string plain_text(const std::string& source) {
  std::string out;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] != '\\' || i + 1 == source.size()) {
      out += source[i];
      continue;
    }
    char next = source[++i];
    if (next == 'f')
      i += i + 1 < source.size() && source[i + 1] == '(' ? 3 : 1;  // \fB or \f(CW
    else if (next == '-')
      out += '-';
    else if (next == 'e')
      out += '\\';
    else if (next != '&' && next != '%')
      out += {'\\', next};
  }
  return out;
}

// The text of one section, from its .SH line to the next one.
std::string section(const std::string& page, const std::string& name) {
  auto start = page.find("\n.SH " + name + "\n");
  if (start == std::string::npos) return "";
  auto end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The options that the help text shows: every long option, every short option that
// opens a line of the option list, and the DOS form /n=.
std::set<std::string> help_options(const std::string& help) {
  std::set<std::string> found;
  std::regex long_option("--[a-z][a-z0-9-]*");
  for (std::sregex_iterator m(help.begin(), help.end(), long_option), end; m != end; ++m)
    found.insert(m->str());
  std::regex short_option("(^|\n) +(-[a-zA-Z])\\b");
  for (std::sregex_iterator m(help.begin(), help.end(), short_option), end; m != end; ++m)
    found.insert((*m)[2].str());
  if (help.find("/n=") != std::string::npos) found.insert("/n=");
  return found;
}

bool mentions(const std::string& text, const std::string& option) {
  for (auto at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
    if (!std::isalnum(static_cast<unsigned char>(after)) && after != '-') return true;
  }
  return false;
}

TEST(ManPage, DocumentsEveryOptionOfTheHelp) {
  auto help = test::run_process({STELVAN_BINARY, "--help"});
  ASSERT_EQ(help.status, 0);
  std::string options = plain_text(section(read_man_page(), "OPTIONS"));
  ASSERT_FALSE(options.empty()) << "no OPTIONS section";
  auto wanted = help_options(help.out);
  EXPECT_TRUE(wanted.count("--lpt1") && wanted.count("--help")) << help.out;
  for (const std::string& option : wanted)
    EXPECT_TRUE(mentions(options, option)) << option << " is in --help but not in the man page";
}

TEST(ManPage, CarriesTheProgramsVersion) {
  auto version = test::run_process({STELVAN_BINARY, "--version"});
  ASSERT_EQ(version.status, 0);
  std::string first_line = version.out.substr(0, version.out.find('\n'));
  std::string number = first_line.substr(first_line.rfind(' ') + 1);
  std::string page = read_man_page();
  auto th = page.find("\n.TH ");
  ASSERT_NE(th, std::string::npos);
  std::string title_line = page.substr(th + 1, page.find('\n', th + 1) - th - 1);
  EXPECT_NE(title_line.find(" " + number + "\""), std::string::npos)
      << title_line << " does not carry version " << number;
}

}  // namespace
}  // namespace stelvan
