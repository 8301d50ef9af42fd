// A TinyXML document as the files that hold one have always been written: TinyXML's own
// print, with CR LF line ends.
#pragma once

#include <string>

class TiXmlDocument;

// Empty when the text could not be made.
std::string PrintedXmlWithCrLf(const TiXmlDocument& xml);
