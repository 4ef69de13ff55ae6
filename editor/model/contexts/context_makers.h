#pragma once
// The contexts the body opens for constructs that other parts of the editor read (blocks, lists,
// form fields, maps, objects, applets, tables, raw-HTML blocks) are made through makers those
// parts install by tag code. A tag without a maker is kept as raw HTML, never dropped.

#include <cstdint>

class TAttributeBundle;
class TBodyContext;
class TContext;

// bundle: the tag's attributes, taken (NULL for lists, which read their own); alignment: the paragraph
// alignment the body worked out for a block. Answers NULL when the tag is not handled, and then keeps no
// bundle.
using TSubContextMaker = TContext* (*)(TBodyContext* body, int16_t code, TAttributeBundle* bundle,
                                       int32_t alignment);
// Answers the previous maker of the code.
TSubContextMaker SetSubContextMaker(int16_t code, TSubContextMaker maker);
TSubContextMaker GetSubContextMaker(int16_t code);

// The tables open while a page is read; a table context refuses an eleventh.
int32_t& OpenTableCount();
