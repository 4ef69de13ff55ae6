// The machine's record, its reading of the content and the two stages of a run.

#include "doclib/content/machine/content_machine.h"

#include <string.h>

#include "doclib/include/obx_stream_data.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/objects/lexer.h"

namespace {

// The lexer's token with the machine that gathers its string pieces.
struct MachineToken {
  // This must stay the first member: GatherPiece gets the lexer's token pointer and casts it back
  // to this record to reach the machine.
  ObxToken token;
  PDContentMachine* machine;
};

PDContentMachine* NewMachine(ObxDoc* doc, PDFontCache* fontTable, ObxObj resources) {
  PDContentOpTableInit();
  PDContentMachine* m = new PDContentMachine();
  m->obxDoc = doc;
  m->fontTable = fontTable;
  m->resources = resources;
  m->contents = ObxNewNull();
  m->baseMatrix = {fixedOne, 0, 0, fixedOne, 0, 0};
  m->pathRecord = m->pathStart = 0xFFFFFFFF;
  // Both shared counters start out pointing at this machine's own fields.
  m->executed = &m->ownExecuted;
  m->formsMade = &m->ownFormsMade;
  m->gstack.resize(1);
  PDContentGStateInitDefault(m, &m->gstack[0]);
  m->gstackBase = 1;
  // Offset 0 is never a record, so a zero offset can stand for none.
  uint32_t zero = 0;
  PDContentWrite(m, m->records, &zero, 4);
  // The strings stream gets the same four bytes. A string's offset points past its two-byte
  // length, so it is at least 6, and currentString 0 can mean that no string is open.
  PDContentWrite(m, m->strings, &zero, 4);
  return m;
}

// The next stream of the content, or null when there is none left.
QKStm* OpenNext(PDContentMachine* m) {
  // A page's Contents may be one stream, opened once, or an array whose elements are opened in
  // turn with non-streams skipped. An empty array, or any other non-null value, raises
  // pageErrBadContents. A stream given as the content itself is opened once, and nextContent keeps
  // the progress between calls.
  ObxObj c = m->contents;
  if (ObxObjGetType(c) == ObxTypeDict) {
    ObxObj entry = ObxDictGet(c, QKAtomFromString("Contents"));
    if (ObxObjGetType(entry) == ObxTypeStream) {
      if (m->nextContent > 0) return nullptr;
      m->nextContent = 1;
      return ObxStreamOpenStm(entry, 2);
    }
    if (ObxObjGetType(entry) == ObxTypeArray) {
      int32_t n = ObxArrayLength(entry);
      if (n == 0 && m->nextContent == 0) QKRaise(pageErrBadContents);
      while (m->nextContent < n) {
        ObxObj element = ObxArrayGet(entry, m->nextContent++);
        if (ObxObjGetType(element) == ObxTypeStream) return ObxStreamOpenStm(element, 2);
      }
      return nullptr;
    }
    if (ObxObjGetType(entry) != ObxTypeNull) QKRaise(pageErrBadContents);
    return nullptr;
  }
  if (ObxObjGetType(c) == ObxTypeStream && m->nextContent == 0) {
    m->nextContent = 1;
    return ObxStreamOpenStm(c, 2);
  }
  return nullptr;
}

// Only an owned stream is closed, but stm is always cleared, so CompileAll opens the next stream.
void CloseStream(PDContentMachine* m) {
  if (m->stm != nullptr && m->ownsStm) QKStmClose(m->stm);
  m->stm = nullptr;
}

// The lexer may deliver a string in pieces. The first piece aligns the strings stream and writes a
// zero length, with currentString just past it. Each piece appends its bytes and adds to that
// length, so 32000 bytes followed by 800 more raise, as 32800 passes 32766.
void GatherPiece(ObxToken* token, ObxDoc*) {
  PDContentMachine* m = reinterpret_cast<MachineToken*>(token)->machine;
  if (m->currentString == 0) {
    m->currentString = PDContentAlign(m, m->strings) + 2;
    uint16_t zero = 0;
    PDContentWrite(m, m->strings, &zero, 2);
  }
  uint16_t length;
  memcpy(&length, &m->strings[m->currentString - 2], 2);
  if (length + token->length > 32766) QKRaise(genErrListOverflow);
  PDContentWrite(m, m->strings, token->text, token->length);
  length = static_cast<uint16_t>(length + token->length);
  memcpy(&m->strings[m->currentString - 2], &length, 2);
}

void Push(PDContentMachine* m, PDContentOperand o) {
  if (m->operands.size() >= static_cast<size_t>(kContentMaxOperands)) QKRaise(genErrListOverflow);
  m->operands.push_back(o);
}

// Compiles everything left of the content.
void CompileAll(PDContentMachine* m) {
  MachineToken t;
  t.machine = m;
  t.token.accumulated = nullptr;
  while (!m->listComplete) {
    if (m->stm == nullptr) {
      // parsePhase goes from 0 to 1 when the first stream is opened, and to 2 once no stream is
      // left.
      if (m->parsePhase == 0) m->parsePhase = 1;
      QKStm* next = OpenNext(m);
      if (next == nullptr) {
        m->listComplete = true;
        m->parsePhase = 2;
        break;
      }
      m->stm = next;
      m->ownsStm = true;
      m->tokensRead = 0;
    }
    // It is cleared for each token, so every string token starts a record of its own.
    m->currentString = 0;
    ObxLexGetToken(m->stm, true, GatherPiece, nullptr, &t.token);
    m->tokensRead++;
    switch (t.token.kind) {
      case kTokenEnd:
        // An owned stream is closed and the loop opens the next one. A borrowed stream from
        // PDContentMachineCreateForStm is the whole content, so its end ends the compile.
        if (m->ownsStm) {
          CloseStream(m);
        } else {
          m->stm = nullptr;
          m->listComplete = true;
          m->parsePhase = 2;
        }
        break;
      case kTokenInteger:
        Push(m, {t.token.value, kOperandInteger});
        break;
      case kTokenFixed:
        Push(m, {t.token.value, kOperandReal});
        break;
      case kTokenString: {
        GatherPiece(&t.token, nullptr);  // the last piece, which may be empty
        uint8_t nul = 0;
        // The NUL is not counted in the length. The operand is the offset just past the length.
        PDContentWrite(m, m->strings, &nul, 1);
        Push(m, {static_cast<int32_t>(m->currentString), kOperandString});
        break;
      }
      case kTokenName: {
        if (t.token.text[0] == '/') {
          Push(m, {QKAtomFromString(t.token.text + 1), kOperandName});
          break;
        }
        const PDContentOp* op = PDContentOpFind(t.token.text);
        if (op == nullptr || op->compile == nullptr) {
          // Inside BX and EX an unknown operator is dropped silently. Outside, only the first one
          // is reported (status bit 0x4), and every one is counted for PDContentMachineRun. Either
          // way its operands are discarded and any open path is closed with no paint bits.
          if (m->bxDepth == 0) {
            if (m->unknownOps == 0 && !(m->status & 0x4)) {
              m->status |= 0x4;
              PDContentMachineError(m, pageErrUnrecognizedToken, t.token.text);
            }
            m->unknownOps++;
          }
          m->operands.clear();
          PDContentEndPath(m, 0);
          break;
        }
        PDContentCompileBegin(op->index);
        op->compile(m);
        break;
      }
      default:
        QKRaise(pageErrTokenTypeNotRec);
    }
  }
}

}  // namespace

PDContentMachine* PDContentMachineCreate(ObxDoc* doc, PDFontCache* fontTable, ObxObj contents, ObxObj resources) {
  // Resources are searched only when none are given and the content is a page dictionary. The walk
  // starts at the page itself.
  if (ObxObjGetType(resources) == ObxTypeNull && ObxObjGetType(contents) == ObxTypeDict) {
    // Inherited along the page tree; the walk is bounded, as a file may make a loop.
    ObxObj at = contents;
    for (int i = 0; i < 64 && ObxObjGetType(at) == ObxTypeDict; i++) {
      ObxObj r = ObxDictGet(at, QKAtomFromString("Resources"));
      if (ObxObjGetType(r) == ObxTypeDict) {
        resources = r;
        break;
      }
      at = ObxDictGet(at, QKAtomFromString("Parent"));
    }
  }
  PDContentMachine* m = NewMachine(doc, fontTable, resources);
  m->contents = contents;
  return m;
}

PDContentMachine* PDContentMachineCreateForStm(ObxDoc* doc, PDFontCache* fontTable, QKStm* stm, ObxObj resources) {
  PDContentMachine* m = NewMachine(doc, fontTable, resources);
  m->stm = stm;
  m->ownsStm = false;
  // The stream is already open, so compiling starts in phase 1, and the stream's end ends the
  // content.
  m->parsePhase = 1;
  return m;
}

void PDContentMachineDestroy(PDContentMachine* m) {
  if (m == nullptr) return;
  CloseStream(m);
  // Form machines made by Do are owned through their records and are destroyed with this one,
  // recursively.
  for (PDXObjectRecord& x : m->xobjects) {
    if (x.form != nullptr) {
      PDContentMachineDestroy(x.form->machine);
      delete x.form;
    }
  }
  delete m;
}

PDContentGState* PDContentMachineGState(PDContentMachine* m) { return &m->gstack.back(); }

int32_t PDContentMachineError(PDContentMachine* m, QKErrorCode code, const char* message) {
  // The procedure's answer is returned; with no procedure, or no machine, the code is raised.
  if (m != nullptr && m->errorProc != nullptr) return m->errorProc(m->errorData, code, message);
  QKRaise(code);
}

void PDContentWrite(PDContentMachine*, std::vector<uint8_t>& stream, const void* bytes, size_t count) {
  // A write that would take a stream past kContentMaxStreamBytes raises before anything is
  // written.
  if (stream.size() + count > static_cast<size_t>(kContentMaxStreamBytes)) QKRaise(genErrListOverflow);
  // Grown and copied rather than inserted: the range insert of C++20 makes the library export a
  // name of the standard library's.
  size_t at = stream.size();
  stream.resize(at + count);
  if (count) memcpy(stream.data() + at, bytes, count);
}

uint32_t PDContentAlign(PDContentMachine* m, std::vector<uint8_t>& stream) {
  static const uint8_t zeros[4] = {};
  // The stream is padded with zeros to a multiple of four, and the new size is where the next
  // write lands: size 10 pads 2 and returns 12, while size 12 pads none.
  size_t pad = (4 - stream.size() % 4) % 4;
  PDContentWrite(m, stream, zeros, pad);
  return static_cast<uint32_t>(stream.size());
}

uint16_t PDContentRead16(PDContentMachine* m) {
  uint16_t v;
  memcpy(&v, &m->ops[m->cursor], 2);
  m->cursor += 2;
  return v;
}

int32_t PDContentRead32(PDContentMachine* m) {
  int32_t v;
  memcpy(&v, &m->ops[m->cursor], 4);
  m->cursor += 4;
  return v;
}

const uint8_t* PDContentString(PDContentMachine* m, uint32_t offset, uint16_t* length) {
  // offset is the one stored in a string operand; the two bytes before it hold the length.
  memcpy(length, &m->strings[offset - 2], 2);
  return &m->strings[offset];
}

void PDContentExecSkip(PDContentMachine* m) { m->cursor += 4; }

void PDContentMachineExecuteAll(PDContentMachine* m, uint16_t report) {
  // Re-entering a machine while it executes raises.
  if (m->executing) QKRaise(pageErrRecursiveMachine);
  m->executing = true;
  uint16_t oldReport = m->report;
  m->report = report;
  m->cursor = 0;
  QK_TRY
    while (m->cursor + 2 <= m->ops.size() && !m->clientStopped) {
      if (++*m->executed > kContentMaxExecuted) QKRaise(genErrListOverflow);
      uint16_t code = PDContentRead16(m);
      const PDContentOp* op = PDContentOpAt(code);
      if (op == nullptr || op->execute == nullptr) QKRaise(pageErrUnexpectedOpInDisplay);
      op->execute(m);
    }
  QK_CATCH
    m->executing = false;
    m->report = oldReport;
    QK_RERAISE();
  QK_END_TRY
  m->executing = false;
  m->report = oldReport;
}

void PDContentMachineCompile(PDContentMachine* m) {
  QK_TRY
    CompileAll(m);
  QK_CATCH
    CloseStream(m);
    m->listComplete = true;
    m->parsePhase = 2;
    m->status |= 0x1;
    QK_RERAISE();
  QK_END_TRY
}

void PDContentMachineRun(PDContentMachine* m) {
  PDContentMachineCompile(m);
  // The first unknown operator was already reported during the compile; more than one adds
  // pageErrSeveralParsingErrors.
  if (m->unknownOps > 1) PDContentMachineError(m, pageErrSeveralParsingErrors, nullptr);
  // A text procedure wins over an enumeration procedure, so only one client bit is set, always
  // together with kReportMeasure.
  uint16_t report = m->textProc != nullptr ? kReportText : m->enumProc != nullptr ? kReportEnum : 0;
  // Each run starts from one default state with this machine's own counters at zero. Afterward the
  // stack is cut back to that one state, whether the run raised or not.
  m->gstack.resize(1);
  PDContentGStateInitDefault(m, &m->gstack[0]);
  m->textBytes = 0;
  m->ownExecuted = 0;
  m->ownFormsMade = 0;
  m->clientStopped = 0;
  QK_TRY
    PDContentMachineExecuteAll(m, report | kReportMeasure);
  QK_CATCH
    m->gstack.resize(1);
    QK_RERAISE();
  QK_END_TRY
  m->gstack.resize(1);
}
