// Linked into every test program: the folders of this build and the offscreen Qt platform,
// unless the caller's environment already names them.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("KV_TEST_DATA", KV_TEST_DATA_DIR, 0);
    ::setenv("KV_SOURCE_DIR", KV_SOURCE_DIR_DEFAULT, 0);
    ::setenv("KV_BINARY_DIR", KV_BINARY_DIR_DEFAULT, 0);
  }
};

const TestEnvironment environment;

}  // namespace
