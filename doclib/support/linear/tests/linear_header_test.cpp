#include <string>

#include "doclib/support/linear/linear_reading.h"
#include "doclib/tests/object_layer_fixture.h"

namespace {

class LinearHeaderTest : public ObjectLayerTest {
 protected:
  // A file of `length` bytes whose first block holds the dictionary (with {L} and {T} filled
  // in) and a first-page section of objects 4 to 6.
  std::string Make(std::string dict, size_t length = 4000) {
    auto fill = [&](const std::string& key, size_t value) {
      size_t at = dict.find(key);
      if (at != std::string::npos) dict.replace(at, key.size(), std::to_string(value));
    };
    fill("{L}", length);
    fill("{T}", length - 100);
    std::string text = "%PDF-1.4\n1 0 obj\n" + dict + "\nendobj\nxref\n4 3\n";
    text.resize(length, ' ');
    return text;
  }
  // The linearized flag, or -1 when the open raised (the code in `code`).
  int Open(const std::string& bytes, int32_t* firstXref = nullptr, int32_t* mainEntries = nullptr,
           QKErrorCode* code = nullptr) {
    std::string path = Write("f" + std::to_string(serial_++) + ".pdf", bytes);
    QKFile* file = nullptr;
    EXPECT_EQ(QKFileSysOpenFile(nullptr, const_cast<char*>(path.c_str()), kQKFileRead, &file), 0);
    PDLinearData* record = nullptr;
    int32_t x = 0, t = 0;
    int flag = -1;
    QKErrorCode raised = CodeRaisedBy([&] { flag = PDLinearDataOpen(&record, file, 1024, &x, &t); });
    EXPECT_EQ(record, nullptr);  // a local file keeps no record
    QKFileClose(file);
    if (firstXref) *firstXref = x;
    if (mainEntries) *mainEntries = t;
    if (code) *code = raised;
    return raised ? -1 : flag;
  }
  int serial_ = 0;
};

TEST_F(LinearHeaderTest, TheDictionaryIsFoundOnlyInItsExactForm) {
  const std::string good = "<< /Linearized 1 /L {L} /H [ 600 120 ] /O 5 /E 900 /N 2 /T {T} >>";
  int32_t firstXref = 0, mainEntries = 0;
  std::string bytes = Make(good);
  EXPECT_EQ(Open(bytes, &firstXref, &mainEntries), 1);
  EXPECT_EQ(firstXref, int32_t(bytes.find("xref")));
  EXPECT_EQ(mainEntries, 3900);

  struct {
    std::string dict;
    size_t length;
  } plain[] = {
      {"<< /Linearized 1 /L 3999 /H [ 600 120 ] /O 5 /E 900 /N 2 /T {T} >>", 4000},  // saved again since
      {"<< /Linearized 1 /L {L} /H[600 120] /O 5 /E 900 /N 2 /T {T} >>", 4000},     // no space after H
      {"<< /Linearized 2 /L {L} /H [ 600 120 ] /O 5 /E 900 /N 2 /T {T} >>", 4000},
      {"<< /Linearized 1 /L {L} /H [ 600 120 ] /E 900 /N 2 /T {T} >>", 4000},       // no O
      {"<< /Linearized 1 /L {L} /H [ 600 120 ] /O 5 /E 9000 /N 2 /T {T} >>", 4000},  // E past the end
      {good, 1000},                                                                  // shorter than a block
  };
  for (const auto& c : plain) EXPECT_EQ(Open(Make(c.dict, c.length)), 0) << c.dict << " " << c.length;

  QKErrorCode code = 0;
  EXPECT_EQ(Open(Make("<< /Linearized 1 /L {L} /H [ 600 120 ] /O 5 /N 2 /T {T} >>"), nullptr, nullptr, &code), -1);
  EXPECT_EQ(code, obxErrOldLinFormat);
}

}  // namespace
