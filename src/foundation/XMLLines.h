#pragma once
// The line layout of the line-oriented XML text: classifying, cleaning, indenting and taking
// apart single lines.

#include <string>
#include <string_view>

#include "platform/StringList.h"

namespace wyx {

enum class TXMLLineKind { OpenTag, CloseTag, Leaf, Comment, Other };

// Occurrences in text of the first character of chars (0 when chars is empty).
int CountChar(std::string_view text, std::string_view chars);
// Text between the first "<" and the next ">" after it; empty when either is missing.
std::string XMLTagName(std::string_view line);
// Text between the first ">" and the next "<" after it; empty when either is missing.
std::string XMLTagValue(std::string_view line);
// The name of a tag line: without a leading "</" or "<" and a trailing "/>" or ">".
std::string StripXMLTag(std::string_view line);
// Kind of a cleaned line; an empty line is Other.
TXMLLineKind ClassifyXMLLine(std::string_view line);
// Strips blanks and TABs at both ends of every line and deletes the lines left empty.
void CleanXMLLines(TStringList& lines);
// Puts one TAB per open element in front of every non-empty line.
void IndentXMLLines(TStringList& lines);
// Splits a text into lines at CR LF, lone CR or lone LF; a NUL ends the text and a break at
// the very end adds no empty line.
void SplitXMLText(std::string_view text, TStringList& lines);
// Every line followed by CR LF.
std::string JoinXMLLines(const TStringList& lines);

}  // namespace wyx
