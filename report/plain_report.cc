/*
 * Composes the plain report's fixed lines by appending to a text that TableReport clears before
 * each one.
 */
#include "report/plain_report.h"

namespace tavrik {

void PlainStyle::title(Text& out) { out += centred(TitleText); }

void PlainStyle::rule(Text& out, std::string_view rule) { out += rule; }

void PlainStyle::heading(Text& out) { out += headingLine(Frame::Plain); }

void PlainStyle::sectionHeading(Text& out, BestSectionKind kind) {
  out += centred(bestSectionHeading(kind));
}

// Appends no line end, because TableReport ends the line itself.
void PlainStyle::footer(Text& out) { out += centred(FooterText); }

}  // namespace tavrik
