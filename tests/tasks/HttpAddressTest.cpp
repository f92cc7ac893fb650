// The address of an "http" line: the job's own text stays as written, a value is
// percent-encoded for the part of the address it stands in.
#include "tasks/programs/HttpAddress.h"

#include <gtest/gtest.h>

#include "support/ValueText.h"
#include "foundation/TextUtils.h"

namespace kv::test {
namespace {

// Puts a value in place of "@" in a job's address text and compares what HttpAddressOf makes of it
// with the expected address. A row gives both texts and the value's source, which counts as
// Outside unless the row says Program. One parameterised test runs the whole table, so a new rule
// for a part of the address needs only a new row.
struct AddressCase {
  const char* name;
  const char* text;  // "@" stands for the value
  const char* value;
  const char* address;
  ValueSource source = ValueSource::Outside;
};

class HttpAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HttpAddresses, EncodeTheValueForItsPart) {
  const AddressCase& c = GetParam();
  // The value travels with its source, so the slashes of the program's own date 2026/03/05 stay
  // while those of "../admin" from outside become "..%2Fadmin".
  EXPECT_EQ(HttpAddressOf(test::WithValue(c.text, "@", MakeValue(c.value, "%qdateiname%", c.source))), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HttpAddresses,
    ::testing::Values(
        AddressCase{"QuestionMarkInPath", "http://h:81/p/@/q", "a?x=1", "http://h:81/p/a%3Fx%3D1/q"},
        AddressCase{"FragmentSignInPath", "http://h/p/@/q", "b#frag", "http://h/p/b%23frag/q"},
        AddressCase{"EncodedSlashStaysText", "http://h/p/@", "c%2Fd", "http://h/p/c%252Fd"},
        AddressCase{"SlashIsPartOfTheSegment", "http://h/p/@", "../admin", "http://h/p/..%2Fadmin"},
        AddressCase{"BlankUmlautAndLineBreak", "https://h/@.txt", "M\xC3\xA4rz 1\r\nX: y",
                    "https://h/M%C3%A4rz%201%0D%0AX%3A%20y.txt"},
        AddressCase{"QueryValue", "http://h/s?name=@&x=1", "a&b=c+d", "http://h/s?name=a%26b%3Dc%2Bd&x=1"},
        AddressCase{"FragmentValue", "http://h/s#@", "a#b", "http://h/s#a%23b"},
        AddressCase{"Host", "http://@:8080/x", "server.local", "http://server.local:8080/x"},
        AddressCase{"HostWithPort", "http://@/x", "server:8080", "http://server:8080/x"},
        AddressCase{"HostCannotTakeAUser", "http://@/x", "evil@good", "http://evil%40good/x"},
        AddressCase{"HostCannotTakeAPath", "http://@/x", "evil/y?", "http://evil%2Fy%3F/x"},
        AddressCase{"ValueBeginsTheAddress", "@/datei.txt", "https://srv/ordner?a=1",
                    "https://srv/ordner?a=1/datei.txt"},
        AddressCase{"ValueAfterAValueBeginsTheAddress", "@/@", "http://h", "http://h/http%3A%2F%2Fh"},
        AddressCase{"AddressWithoutScheme", "h/p/@", "a b", "h/p/a%20b"},
        AddressCase{"HostAndPortWithoutScheme", "h:81/@", "a b", "h:81/a%20b"},
        AddressCase{"DateFormOfTheProgram", "http://h/logs/@/x.log", "2026/03/05", "http://h/logs/2026/03/05/x.log",
                    ValueSource::Program},
        AddressCase{"JobTextAsWritten", "http://h/a%20b/?x=1&y=2#f", "", "http://h/a%20b/?x=1&y=2#f"}),
    [](const ::testing::TestParamInfo<AddressCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv::test
