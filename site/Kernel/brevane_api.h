#pragma once
// What libbrevane.so publishes. The site core's classes live in the inline namespace brevane:
// code names them as the model does (TURL, TURLHandle), while their linker names differ from
// the editor's classes of the same names, so both can sit in one program and never interpose.
// A source that names TURL at file scope includes the site core's headers or the editor's URL
// headers (and the foundation's file streams, which name the editor's), never both.

#define BREVANE_API __attribute__((visibility("default")))
