// Record sets: rows of name/value texts and their serialisers to and from XML, used by
// the generic request channel and the KNS server ranking.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A map keeps a row's fields in ascending byte order of their names, and every
// serialiser writes them in that order.
using XmlRow = std::map<std::string, std::string>;
using XmlRowW = std::map<std::string, std::wstring>;
using XmlRowSet = std::vector<XmlRow>;
using XmlRowSetW = std::vector<XmlRowW>;

// The value of a field of a row; an empty text when the row has no such field.
std::string XmlRowValue(const XmlRow& row, const char* name);

// The first `count` rows (never more than there are) as one item element under the
// root: the fields of every row follow each other inside that single item. Narrow
// values are read as ANSI code page text (a value that is not valid there is sent
// empty); wide values go in as UTF-8. The result is the dump of the document.
std::string XmlRowsToText(const XmlRowSet& rows, int count, const char* rootName, const char* itemName);
std::string XmlRowsToTextW(const XmlRowSetW& rows, int count, const char* rootName, const char* itemName);

// Writes the first `count` rows as "ROOT" with one "ITEM" per row, indented, values
// unconverted. A count of 0 or below writes nothing and leaves an existing file as it
// is. False when the file could not be written.
bool XmlRowsToFile(const std::string& path, int count, const XmlRowSet& rows);

// The rows of an XML text: the item name is that of the root's first child element,
// the items are all elements of that name in document order, and each gives at most
// as many fields as the first item has children. Values come back in the ANSI code
// page. No rows when the text is not XML or the root has no child element.
XmlRowSet XmlTextToRows(const char* text, size_t length);
