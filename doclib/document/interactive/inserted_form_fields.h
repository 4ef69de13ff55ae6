#pragma once
// The form fields that pages bring along when they are inserted into another document.

#include "doclib/include/pd_doc.h"

// The receiver of the pages-were-inserted notification: when the insertion succeeded and the
// document has a form, the fields of the widget annotations on the inserted pages join it.
void PDCopyFormFieldsOnInsert(PDDoc doc, int32_t after, PDDoc source, int32_t firstSource, int32_t lastSource,
                              QKErrorCode error, void* clientData);
// Registers and unregisters it on the notification slot (owner and client data 0).
void PDCopyFormFieldsRegister();
void PDCopyFormFieldsUnregister();
