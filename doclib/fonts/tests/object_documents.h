#pragma once
// A fixture for the font layer's tests: objects read from the bytes of a one-page file, as a
// font's dictionaries are, in a document kept open until the next read or the test's end.

#include <string>
#include <vector>

#include "doclib/include/pd_doc.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/tests/document_files.h"
#include "testing/pdf_builder.h"

class ObjectDocuments : public DocumentFiles {
 protected:
  void TearDown() override {
    if (doc_) PDDocClose(doc_);
    doc_ = nullptr;
    DocumentFiles::TearDown();
  }
  // Every body as objects 10 on, listed under the catalog; the objects in order.
  std::vector<ObxObj> ReadAll(const std::vector<std::string>& bodies) {
    if (doc_) PDDocClose(doc_);
    PdfBuilder b;
    std::string list;
    for (size_t i = 0; i < bodies.size(); i++) list += std::to_string(10 + i) + " 0 R ";
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R /Test [" + list + "] >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    for (size_t i = 0; i < bodies.size(); i++) b.Object(10 + int(i), bodies[i]);
    b.Section("/Root 1 0 R", true);
    doc_ = Open(Put("objects" + std::to_string(made_++) + ".pdf", b.Text()));
    ObxObj listed = ObxDictGet(ObxDocGetRoot(PDDocGetObxDoc(doc_)), QKAtomFromString("Test"));
    std::vector<ObxObj> objects;
    for (int32_t i = 0; i < ObxArrayLength(listed); i++) objects.push_back(ObxArrayGet(listed, i));
    return objects;
  }
  ObxObj Read(const std::string& body) { return ReadAll({body})[0]; }

 private:
  PDDoc doc_ = nullptr;
  int made_ = 0;
};
