// The sanitizers' settings of our programs, compiled into a sanitizer build only
// (KV_SANITIZE).
//
// The database client libraries keep process-wide state (the Firebird client and engine,
// its big-number and ICU helpers, iconv of the ODBC drivers) that they never free, and
// LeakSanitizer would report it at every exit; so do Qt's PDF view and D-Bus. Leaks of our own
// code are still reported.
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
         "leak:iconv_open\n"
         // Qt's PDF view: the gesture recogniser of its scroller and the PDF reader's
         // render thread, which Qt does not free when the window goes at the exit.
         "leak:QScroller::grabGesture\n"
         "leak:libQt6Pdf.so\n"
         "leak:libQt6PdfWidgets.so\n"
         // The D-Bus connection through which Qt asks for a system tray.
         "leak:libdbus-1.so\n";
}

// The sanitizer runtime of this compiler takes some dynamic TLS blocks of libraries
// loaded at run time (the Firebird engine's) for blocks of a glibc older than 2.25 and
// reads a bogus address range from in front of them; the leak check's thread-stopping
// tracer then crashes at the exit ("Tracer caught signal 11"), depending on where the
// allocator placed the block. Without the interception those blocks are not scanned,
// static TLS and every thread's stack still are. Options given in ASAN_OPTIONS win.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
