#pragma once
// The orders in which the site displays sort URLs. Each answers negative, 0 or positive for
// url1 before, level with or after url2; keepOrder is set when the two must keep this order
// whatever the direction (a page before its own anchor). base, when given, is the folder a list
// shows: an external URL's name then reads with its ancestors' labels in front.

inline namespace brevane {
class TURL;
}

int CompareByName(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareBySize(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByKind(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByTitle(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByDate(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByReferences(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByLinks(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByPath(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByStatus(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);
int CompareByAlias(TURL* url1, TURL* url2, int& keepOrder, TURL* base = nullptr);

// A file's size in whole kilobytes, rounded up; -1 for folders and missing files.
long SizeInKilobytes(TURL* url);
