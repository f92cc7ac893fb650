// The placeholder expander on large values: a value of 1 MB with many "%" signs (put in
// through a placeholder, or the text itself), and formula forms that hold a "%" and are
// kept for a later pass. Prints the time of each; the goal is below 0.2 s each, and the
// time must grow with the value's length, not with its square (a value of half the
// length is timed beside it).
//
//   kv_expand_bench [megabytes]     (default 1)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/Placeholders.h"

namespace {

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes);
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

double Time(const std::string& text, std::string& result) {
  const auto start = std::chrono::steady_clock::now();
  result = kv::ExpandVars(text, 46000.5);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double mb = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (argc > 2 || mb <= 0 || mb > 64) {
    std::fprintf(stderr, "Aufruf: kv_expand_bench [MB]\n");
    return 2;
  }
  struct Shape {
    const char* name;
    std::string piece;
    bool throughVariable;  // the value comes in through %KV_BENCH_VALUE%
  };
  const Shape shapes[] = {
      {"Wert mit %-Zeichen in einem Platzhalter", "ab%cd", true},
      {"Wert mit %name%-Formen in einem Platzhalter", "%x%y", true},
      {"Text mit %-Zeichen", "ab%cd", false},
      {"Text nur aus %-Zeichen", "%", false},
      {"Formeln mit %, fuer spaeter behalten", "xi[%a%+1]", false},
      {"Formeln ohne %", "xi[1+2] ", false},
  };
  int slow = 0;
  for (const Shape& s : shapes) {
    double seconds[2] = {0, 0};
    std::size_t resultSize = 0;
    for (int half = 0; half < 2; ++half) {
      const std::string value = Repeat(s.piece, static_cast<std::size_t>(mb * (half ? 0.5 : 1.0) * 1024 * 1024));
      std::string text = value;
      if (s.throughVariable) {
        ::setenv("KV_BENCH_VALUE", value.c_str(), 1);
        text = "%KV_BENCH_VALUE%";
      }
      std::string result;
      seconds[half] = Time(text, result);
      if (!half) resultSize = result.size();
      ::unsetenv("KV_BENCH_VALUE");
    }
    const bool ok = seconds[0] < 0.2 * mb;
    slow += ok ? 0 : 1;
    std::printf("%-46s %8.3f s  (halbe Länge %.3f s, Ergebnis %zu Bytes)%s\n", s.name, seconds[0], seconds[1],
                resultSize, ok ? "" : "  ZU LANGSAM");
  }
  return slow == 0 ? 0 : 1;
}
