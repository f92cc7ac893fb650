// Which step of the run a program line of the job names. The keywords are looked for
// in this order; a keyword is found anywhere in its text, in any case. Before and after
// the job the expanded program is searched; per file some keywords are searched in the
// program as written, "run=daten" in the expanded parameters.
#include <initializer_list>

#include "engine/services/ProgramRunner.h"
#include "foundation/TextUtils.h"
#include "jobs/options/ProgramKeywords.h"
#include "platform/Text.h"

namespace kv {

namespace {

enum class Where { Expanded, Written, Params };

struct Route {
  std::initializer_list<ProgramPoint> points;
  Where where;
  ProgramKeyword keyword;
  LineRoute route;
};

using P = ProgramPoint;
using W = ProgramKeyword;

constexpr std::initializer_list<ProgramPoint> kJob = {P::BeforeJob, P::AfterJob};
constexpr std::initializer_list<ProgramPoint> kFile = {P::BeforeFile, P::AfterFile};
constexpr std::initializer_list<ProgramPoint> kBefore = {P::BeforeFile};

const Route kRoutes[] = {
    {kJob, Where::Expanded, W::XHtml, LineRoute::HtmlPart},   {kJob, Where::Expanded, W::XDaten, LineRoute::DataPart},
    {kFile, Where::Expanded, W::XHtml, LineRoute::HtmlPart},  {kFile, Where::Expanded, W::XDaten, LineRoute::FileData},
    {kFile, Where::Params, W::RunDaten, LineRoute::FileData}, {kBefore, Where::Written, W::XBlob, LineRoute::FileData},
    {kFile, Where::Written, W::XRen, LineRoute::Rename},      {kFile, Where::Written, W::XSepa, LineRoute::Sepa},
};

bool At(const Route& r, ProgramPoint p) {
  for (ProgramPoint x : r.points)
    if (x == p) return true;
  return false;
}

}  // namespace

LineRoute ProgramRunner::RouteOf(const RouteQuery& q) const {
  const std::string written = Trim(q.program);
  for (const Route& r : kRoutes) {
    if (!At(r, q.point)) continue;
    const std::string_view text =
        r.where == Where::Expanded ? q.expandedProgram : r.where == Where::Params ? q.expandedParams : written;
    if (MentionsKeyword(r.keyword, text)) return r.route;
  }
  return LineRoute::Program;
}

}  // namespace kv
