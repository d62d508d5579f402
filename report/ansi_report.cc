/*
 * Appends the styled lines of the ANSI report to the caller's text, each colour sequence just
 * before the characters it colours.
 */
#include "report/ansi_report.h"

namespace tavrik {

void AnsiStyle::title(Text& out) {
  // Centred by the plain title: the sequences take no columns.
  out += AnsiClearScreen;
  out += centringPad(TitleText);
  out += AnsiBrightYellow;
  out += TitleMark;
  out += AnsiBrightRed;
  out += TitleAfterMark;
}

void AnsiStyle::rule(Text& out, std::string_view rule) {
  // This sequence begins with code 0, which drops the brightness set before it.
  out += AnsiBlue;
  out += rule;
}

void AnsiStyle::heading(Text& out) { out += headingLine(Frame::Ansi); }

void AnsiStyle::sectionHeading(Text& out, BestSectionKind kind) {
  out += AnsiBrightYellow;
  out += centred(bestSectionHeading(kind));
}

void AnsiStyle::footer(Text& out) {
  out += AnsiReset;
  out += centred(FooterText);
}

}  // namespace tavrik
