// The route table of the job's program lines: the first keyword contained wins, in the
// text the point searches (expanded program, program as written, expanded parameters).
#include <gtest/gtest.h>

#include "engine/services/ProgramRunner.h"

namespace kv::test {
namespace {

struct RouteRow {
  const char* name;
  ProgramPoint point;
  const char* program;
  const char* expanded;
  const char* params;
  LineRoute route;
};

class Routes : public ::testing::TestWithParam<RouteRow> {};

TEST_P(Routes, FirstMatchWins) {
  const RouteRow& r = GetParam();
  ProgramRunner runner;
  // The braces fill the fields by position: program as written, then expanded, then parameters.
  // Swapping two of these strings would still compile and search the wrong text.
  EXPECT_EQ(runner.RouteOf({r.point, r.program, r.expanded, r.params}), r.route);
}

using P = ProgramPoint;
using L = LineRoute;

// The order of the keywords decides, not their place in the text: "xDaten xHtml" goes to HtmlPart,
// and "xRen xDaten" after a file goes to FileData. Case is ignored, as xdaten shows. The point
// matters too: xRen before the job is a plain program, and xBlob counts before a file but not
// after it. A rename must stand in the program as written, so %p% expanding to xRen stays a
// program.
INSTANTIATE_TEST_SUITE_P(
    Rows, Routes,
    ::testing::Values(
        RouteRow{"JobHtmlExpanded", P::BeforeJob, "%p%", "XHTML", "", L::HtmlPart},
        RouteRow{"JobHtmlBeforeData", P::AfterJob, "xDaten xHtml", "xDaten xHtml", "", L::HtmlPart},
        RouteRow{"JobData", P::AfterJob, "xdaten", "xdaten", "", L::DataPart},
        RouteRow{"JobRenameIsAProgram", P::BeforeJob, "xRen", "xRen", "", L::Program},
        RouteRow{"FileDataByParams", P::AfterFile, "tool", "tool", "run=Daten", L::FileData},
        RouteRow{"BlobOnlyBefore", P::AfterFile, "xBlob", "xBlob", "", L::Program},
        RouteRow{"BlobBefore", P::BeforeFile, " xBlob ", "xBlob", "", L::FileData},
        RouteRow{"RenameAsWritten", P::BeforeFile, " xren ", "", "", L::Rename},
        RouteRow{"RenameNotExpanded", P::AfterFile, "%p%", "xRen", "", L::Program},
        RouteRow{"DataBeforeRename", P::AfterFile, "xRen xDaten", "xRen xDaten", "", L::FileData},
        RouteRow{"Sepa", P::AfterFile, "xSepa", "xSepa", "", L::Sepa},
        RouteRow{"Outside", P::BeforeFile, "/bin/true", "/bin/true", "", L::Program}),
    [](const ::testing::TestParamInfo<RouteRow>& i) { return i.param.name; });

}  // namespace
}  // namespace kv::test
