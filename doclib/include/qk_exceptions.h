#pragma once
/* Exception frames: the library raises an error code to the innermost frame instead of
   returning it. A frame is pushed by the function that guards a region and popped by it on
   every path; frames are strictly nested. A raise with no frame ends the process. */

#include <setjmp.h>

#include "qk_error_codes.h"
#include "qk_types.h"

/* Jumps back to the buffer; never returns. */
typedef void (*QKRestoreProc)(jmp_buf* jumpBuffer);

typedef struct QKExceptionFrame {
  jmp_buf* jumpBuffer;
  QKRestoreProc restore;
} QKExceptionFrame;

#define QKExceptionStackSize 300

/* The next free frame of the library's frame stack. */
DORRICK_API QKExceptionFrame* gExceptionStackTop;

/* Raises genErrExceptionStackOverflow to the current top frame when all frames are in use. */
DORRICK_API void QKPushExceptionFrame(jmp_buf* jumpBuffer, QKRestoreProc restore);
DORRICK_API void QKPopExceptionFrame(void);
DORRICK_API __attribute__((noreturn)) void QKRaise(QKErrorCode code);
DORRICK_API QKErrorCode QKGetExceptionErrorCode(void);
DORRICK_API __attribute__((noreturn)) void RestoreFrame(jmp_buf* jumpBuffer);

/* A text registered at run time gets a code of system 12. The text is copied. */
DORRICK_API QKErrorCode QKRegisterErrorString(int16_t severity, const char* text);
/* The code's text in the buffer (cut to bufferSize - 1 bytes). Before start-up: an empty text and 0. */
DORRICK_API char* QKGetErrorString(QKErrorCode code, char* buffer, int32_t bufferSize);

#define QKErrorSystem(code) ((uint32_t)(code) >> 16 & 0xFF)
#define QKErrorIndex(code) ((uint32_t)(code) & 0xFFFF)
/* Two codes of the same condition, whatever their severity. */
#define QKErrorSame(a, b) (((uint32_t)(a) & 0x0FFFFFFF) == ((uint32_t)(b) & 0x0FFFFFFF))

/* The frame macros, for the library's internals and its clients:

     QK_TRY
       ... work; leave early only through QK_TRY_RETURN ...
     QK_CATCH
       ... the frame is popped here; QK_ERROR_CODE is the raised code ...
     QK_END_TRY

   They are built on setjmp/longjmp, so the library's internals are written in that style: no
   object with a destructor may live across a call that can raise (the jump skips its
   destructor), and a local changed inside QK_TRY and read in QK_CATCH must be volatile. */
#define QK_TRY                                                \
  {                                                           \
    jmp_buf qkJumpBuffer_;                                    \
    QKPushExceptionFrame(&qkJumpBuffer_, RestoreFrame);       \
    if (setjmp(qkJumpBuffer_) == 0) {
#define QK_CATCH            \
      QKPopExceptionFrame(); \
    } else {                 \
      QKPopExceptionFrame();
#define QK_END_TRY \
    }              \
  }
#define QK_ERROR_CODE QKGetExceptionErrorCode()
#define QK_RERAISE() QKRaise(QKGetExceptionErrorCode())
/* Leaves the function from inside QK_TRY, popping the frame first. */
#define QK_TRY_RETURN(...)  \
  do {                      \
    QKPopExceptionFrame();  \
    return __VA_ARGS__;     \
  } while (0)
