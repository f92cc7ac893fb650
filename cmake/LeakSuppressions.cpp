// Compiled into the programs of a sanitizer build only (KV_SANITIZE): the database
// client libraries keep process-wide state (the Firebird client and engine, its
// big-number and ICU helpers, iconv of the ODBC drivers) that they never free, and
// LeakSanitizer would report it at every exit. Leaks of our own code are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\n"
         "leak:libEngine12.so\n"
         "leak:libtommath.so\n"
         "leak:libicuuc.so\n"
         "leak:libicui18n.so\n"
         "leak:libodbc.so\n"
         "leak:libodbcinst.so\n"
         "leak:libmaodbc.so\n"
         "leak:libmariadb.so\n"
         "leak:libtdsodbc.so\n"
         "leak:libsqlite3odbc.so\n"
         "leak:iconv_open\n";
}
