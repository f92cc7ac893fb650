// The switch table: every switch that sets an option of the current job, in the order
// of application, grouped by the prefix that opens its test.
#include "jobs/cmdline/Switches.h"

namespace kv {

namespace {

using K = SwitchKind;

std::vector<SwitchStep> BuildTable() {
  std::vector<SwitchStep> t;
  // 1
  t.push_back({"/Z", {{"/ZA", "OptAnzeige", K::Check},
                      {"/ZB", "OptFortschritt", K::Check},
                      {"/ZC", "optZielFrei", K::Check},
                      {"/ZF", "OptFehler", K::Check}}});
  // 2
  t.push_back({"/X", {{"/XAE", "OptZeiteinheit", K::Check},     {"/XDST", "OptDSTignore", K::Check},
                      {"/XFS=", "diffSekunden", K::Integer},    {"/XZB", "OptFreigabe", K::Check},
                      {"/XZV=", "FreigabeVon", K::Time},        {"/XZB=", "FreigabeBis", K::Time},
                      {"/XAQ", "XAQ", K::Check},                {"/XAZ", "XAZ", K::Check},
                      {"/XAV", "XAV", K::Check},                {"/XAA", "XAA", K::Check},
                      {"/XAP", "XAP", K::Check},                {"/XMP", "XMP", K::Check},
                      {"/XME0", "XME0", K::Check},              {"/XME1", "XME1", K::Check},
                      {"/XAQU=", "XAQU", K::Text},              {"/XAZU=", "XAZU", K::Text},
                      {"/XAVU=", "XAVU", K::Text},              {"/XAAU=", "XAAU", K::Text},
                      {"/XAPU=", "XAPU", K::Text},              {"/XAZP=", "XAZP", K::Text},
                      {"/XAQP=", "XAQP", K::Text},              {"/XAVP=", "XAVP", K::Text},
                      {"/XAAP=", "XAAP", K::Text},              {"/XAPP=", "XAPP", K::Text},
                      {"/XINFO1=", "xInfo1", K::Text},          {"/XINFO2=", "xInfo2", K::Text},
                      {"/XINFO3=", "xInfo3", K::Text},          {"/XINFO4=", "xInfo4", K::Text},
                      {"/XINFO5=", "xInfo5", K::Text},          {"/XPS", "OptPlaySound", K::Check},
                      {"/XPV", "XPV", K::Check},                {"/XPN", "XPN", K::Check},
                      {"/XPW", "XPW", K::Check},                {"/XPX", "XPX", K::Check},
                      {"/XPF", "XPF", K::Check},                {"/XPAW", "XPAllways", K::Check}}});
  // 3
  t.push_back({nullptr, {{"/FPTT=", "OptProtFindText", K::Text}, {"/FPTX", "OptProtFind", K::Check}}});
  // 4
  t.push_back({"/JM", {{"/JMP", "JMP", K::Check}, {"/JME1", "JME1", K::Check}, {"/JMB1", "JMB1", K::Check}}});
  // 5
  t.push_back({"/JA", {{"/JAQ", "JAQ", K::Check},   {"/JAZ", "JAZ", K::Check},   {"/JAV", "JAV", K::Check},
                       {"/JAA", "JAA", K::Check},   {"/JAQU=", "JAQU", K::Text}, {"/JAZU=", "JAZU", K::Text},
                       {"/JAVU=", "JAVU", K::Text}, {"/JAAU=", "JAAU", K::Text}, {"/JAZP=", "JAZP", K::Text},
                       {"/JAQP=", "JAQP", K::Text}, {"/JAVP=", "JAVP", K::Text}, {"/JAAP=", "JAAP", K::Text}}});
  // 6
  t.push_back({"/JC", {{"/JCP=", "CopyPause", K::Integer},
                       {"/JCN=", "JobCounter", K::Integer},
                       {"/JCS=", "JobCountMin", K::Integer},
                       {"/JCR=", "JobCountMax", K::Integer}}});
  // 7
  t.push_back({nullptr, {{"/T0", "OptTest", K::Check},
                         {"/T1", "OptExtern", K::Check},
                         {"/Q=", "SuchPfad", K::Text},
                         {"/Z=", "ZielPfad", K::Text},
                         {"/V=", "VersionPfad", K::Text},
                         {"/A=", "ArchivPfad", K::Text},
                         {"/A2=", "ArchivPfad2", K::Text}}});
  // 8
  t.push_back({"/F", {{"/F=", "SuchDatei", K::Text}, {"/FX=", "FilterDatei", K::Text}}});
  // 9
  t.push_back({nullptr, {{"/PD=", "LogDatei", K::FileName}, {"/PD=", "LogPfad", K::Folder},
                         {"/P=", "LogPfad", K::Text},       {"/PB=", "LogBetreff", K::Text},
                         {"/PZ", "SummeLog", K::Check},     {"/PI", "LogAuftraginfo", K::Check},
                         {"/P1", "LogNotNullOnly", K::Check}, {"/PS", "SaveLog", K::Check},
                         {"/PE0", "SaveLogSingleExclude", K::Check}, {"/PE1", "SaveLogSingle", K::Check},
                         {"/XMAA=", "XMAA", K::Text},       {"/XMAN=", "XMAN", K::Text},
                         {"/XMAV=", "XMAN", K::Prepend},    {"/XMCA=", "XMCA", K::Text},
                         {"/XMCN=", "XMCN", K::Text},       {"/XMCV=", "XMCN", K::Prepend},
                         {"/XMBA=", "XMBA", K::Text},       {"/XMB2=", "XMB2", K::Text},
                         {"/XMBV=", "XMB2", K::Prepend},    {"/XMA1", "XMA1", K::Check},
                         {"/XMAF", "XMAF", K::Check},       {"/XMAD=", "XMAD", K::Text},
                         {"/XMAD1=", "XMAD1", K::Text},     {"/XMAD2=", "XMAD2", K::Text},
                         {"/XMAD3=", "XMAD3", K::Text},     {"/XMAD4=", "XMAD4", K::Text},
                         {"/XMAD5=", "XMAD5", K::Text},     {"/MAILING", "JMLG", K::Check}}});
  // 10: the presets, first match wins.
  t.push_back({"/K", {{"/K", "", K::Preset}}});
  // 11
  t.push_back({"/N", {{"/NA", "OptNurNeu", K::Check}, {"/NU", "OptUpdate", K::Check}, {"/NG", "optAuchGroesse", K::Check}}});
  // 12
  t.push_back({"/S", {{"/S0", "OptSubPfad", K::Check},
                      {"/S1", "OptOnePfad", K::Check},
                      {"/S2", "OptQuelPfad", K::Check},
                      {"/S3", "OptQuellAll", K::Check},
                      {"/S4", "OptZielAll", K::Check}}});
  // 13
  t.push_back({"/L", {{"/L1", "OptAbgleich", K::Check},  {"/L2", "OptSync", K::Check},
                      {"/L3", "OptDirLeer", K::Check},   {"/L4", "OptVersion", K::Check},
                      {"/L5", "OptArchiv", K::Check},    {"/L6", "OptArchiv2", K::Check},
                      {"/L7", "OptVersAbgleich", K::Check}, {"/LZ", "OptDelete", K::Check},
                      {"/LX", "OptDelete2", K::Check},   {"/LM", "OptMove", K::Check},
                      {"/LA", "OptArchivPfad", K::Check}}});
  // 14
  t.push_back({"/D", {{"/DA", "OptAlter", K::Check},        {"/DN", "OptNeuer", K::Check},
                      {"/DJA=", "sollJahre", K::Integer},   {"/DMO=", "sollMonate", K::Integer},
                      {"/DTA=", "sollTage", K::Integer},    {"/DST=", "sollStunden", K::Integer},
                      {"/DMI=", "sollMinuten", K::Integer}, {"/DSE=", "sollSekunden", K::Integer},
                      {"/DB", "OptNurDatum", K::Check},     {"/DDV=", "VonDatum", K::Date},
                      {"/DZV=", "VonZeit", K::Time},        {"/DDB=", "BisDatum", K::Date},
                      {"/DZB=", "BisZeit", K::Time},        {"/DU", "OptUngleichDatum", K::Check}}});
  // 15
  t.push_back({"/G", {{"/GB", "OptNurGroesse", K::Check},    {"/GBV=", "VonGroesse", K::Integer},
                      {"/GBB=", "BisGroesse", K::Integer},   {"/GZ", "OptZielMax", K::Check},
                      {"/GZM=", "ZielMax", K::Integer},      {"/GZB=", "ZielBlock", K::Integer},
                      {"/GZFX", "OptZielFreiCheck", K::Check}, {"/GZF=", "ZielFreiMB", K::Integer},
                      {"/GU", "OptUngleichGroesse", K::Check}, {"/G0B", "OptNullByteCopy", K::Check}}});
  // 16
  t.push_back({"/AQ", {{"/AQR", "OptAQR", K::Check}, {"/AQH", "OptAQH", K::Check}, {"/AQY", "OptAQY", K::Check}, {"/AQA", "OptAQA", K::Check}}});
  t.push_back({"/AZ", {{"/AZR", "OptAZR", K::Check}, {"/AZH", "OptAZH", K::Check}, {"/AZY", "OptAZY", K::Check}, {"/AZA", "OptAZA", K::Check}}});
  t.push_back({"/AK", {{"/AKR", "OptAKR", K::Check}, {"/AKH", "OptAKH", K::Check}, {"/AKY", "OptAKY", K::Check}, {"/AKA", "OptAKA", K::Check}}});
  t.push_back({"/AU", {{"/AUR", "OptAUR", K::Check}, {"/AUH", "OptAUH", K::Check}, {"/AUY", "OptAUY", K::Check}, {"/AUA", "OptAUA", K::Check}}});
  // 17
  t.push_back({"/O", {{"/OLI=", "DirExcludeList", K::CheckList},
                      {"/ODI", "OptDirInclude", K::Check},
                      {"/ODE", "OptDirExclude", K::Check}}});
  // 18
  t.push_back({nullptr, {{"", "htmlUrl", K::HtmlUrl}}});
  // 19
  t.push_back({"/html", {{"/htmlpar=", "htmlPar", K::Text},
                         {"/htmluser=", "htmlUser", K::Text},
                         {"/htmlpass=", "htmlPass", K::Text},
                         {"/htmlkeyword=", "htmlKeyWord", K::Text},
                         {"/htmlexpFile=", "htmlExpFile", K::FileName},
                         {"/htmlexpFile=", "htmlExpFolder", K::Folder},
                         {"/htmlexpFolder=", "htmlExpFolder", K::Text}}});
  // 20
  t.push_back({nullptr, {{"/DAU", "", K::Reduced}}});
  return t;
}

}  // namespace

const std::vector<SwitchStep>& SwitchTable() {
  static const std::vector<SwitchStep> table = BuildTable();
  return table;
}

const std::vector<std::string_view>& FlowSwitchTexts() {
  static const std::vector<std::string_view> texts = {
      "/start", "/stop",   "/run",      "/time",     "/down",  "/mailing",
      "/halt",  "/check",  "/nocheck",  "/tray",     "/CLEAR", "/restart",
      "/restart=", "/restart:", "/INI=", "/htmlurl=", "/log=", "/MaxRunTimeMinutes=",
      "/K",     "/KA",     "/KS",       "/KX",       "/DAU"};
  return texts;
}

}  // namespace kv
