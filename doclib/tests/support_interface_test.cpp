// Atoms, fixed-point numbers and notifications as a client of libdorrick.so sees them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "qk_atoms.h"
#include "qk_exceptions.h"
#include "qk_fixed.h"
#include "qv_notifications.h"
#include "testing/raised_code.h"

namespace {

TEST(SupportInterface, ExportsOnlyThePublishedNames) {
  // RTLD_DEFAULT searches every loaded module, so each published name must resolve.
  for (const char* name : {"FixedMul", "FixedDiv", "FixedMatrixConcat", "FixedMatrixInvert",
                           "FixedMatrixTransform", "FixedMatrixTransformRect", "FixedToCString",
                           "CStringToFixed", "QKAtomFromString", "QKAtomExistsForString",
                           "QKAtomGetString", "QVExtensionMgrRegisterNotification",
                           "QVExtensionMgrUnregisterNotification"})
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  // Internal helpers stay inside the library.
  for (const char* name : {"_Z9FixedSqrti", "_Z10QKAtomInitv", "_Z31QVExtensionMgrInitNotificationsv"})
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

TEST(SupportInterface, FixedPointThroughTheLibrary) {
  // The exact product of the smallest step by one is a fraction of a step, and the result expected
  // is -1, not 0.
  EXPECT_EQ(FixedMul(-1, 1), -1);
  // -0x30000 / 0x20000 gives -0x18000, one and a half times 0x10000, and the sign is kept.
  EXPECT_EQ(FixedDiv(-0x30000, 0x20000), -0x18000);
  char text[16];
  FixedToCString(0x5555, text, sizeof text, 5);
  EXPECT_EQ(std::string(text), "0.33333");
  // The five-digit text converts back to exactly the value it came from.
  EXPECT_EQ(CStringToFixed(text), 0x5555);

  // The scale doubles both axes and moves h by fixedOne. Scale times its inverse is the identity,
  // so p keeps h = 3 × fixedOne.
  FixedMatrix scale{2 * fixedOne, 0, 0, 2 * fixedOne, fixedOne, 0}, inverse, product;
  FixedMatrixInvert(&inverse, &scale);
  FixedMatrixConcat(&product, &scale, &inverse);
  FixedPoint p{3 * fixedOne, fixedOne};
  FixedMatrixTransform(&p, &product, &p);
  EXPECT_EQ(p.h, 3 * fixedOne);
  FixedRect r{0, fixedOne, fixedOne, 0}, out;
  // The right edge, fixedOne, is doubled to 2 × fixedOne and moved by fixedOne, which gives 3 ×
  // fixedOne.
  FixedMatrixTransformRect(&out, &scale, &r);
  EXPECT_EQ(out.right, 3 * fixedOne);
}

TEST(SupportInterface, AtomsAndNotificationsRefuseUseBeforeStartUp) {
  // No fixture starts the library here, so both calls must raise genErrBadParm and not run.
  EXPECT_EQ(CodeRaisedBy([] { QKAtomFromString("Rect"); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([] { QVExtensionMgrRegisterNotification(16, nullptr, nullptr, nullptr); }),
            genErrBadParm);
}

}  // namespace
