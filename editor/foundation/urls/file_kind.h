#pragma once
// The file-kind table: what a file is, by its name's extension and, when that does not decide,
// by its first bytes.

class TInputStream;

// Answers whether the stream's start belongs to a kind; seeks back to 0 when rewind is set.
typedef int (*TFileContentTest)(TInputStream* stream, int rewind);

constexpr int kUnknownKind = '\?\?\?\?';

// The part after the last dot of the name, lower-cased, NULL without a dot. The text stays
// valid until the next call.
const char* GetFileExtension(const char* name);
// The type of the first kind that lists the extension, its creator in *creator; kUnknownKind when
// none does.
int GetFileTypeByExtension(const char* name, int* creator);
int GetFileKind(const char* name);
// By extension; when that gives kUnknownKind or 'text' and sniff is set, the content tests decide.
int GetFileType(const char* path, int* creator, int sniff);
// -1 when no kind has this type and creator and add is clear.
int GetFileKindIndex(int type, int creator, int add);
void AddFileExtension(const char* extension, int type, int creator);
void SetFileContentTest(TFileContentTest test, int type, int creator);
