/*
 * Searches a text for a keyword's spelling from the table.
 */
#include "jobs/options/ProgramKeywords.h"

#include "foundation/TextUtils.h"

namespace kv {

// Parts of words count too: "https" names Http.
bool MentionsKeyword(ProgramKeyword k, std::string_view text) { return ContainsText(KeywordText(k), text, false); }

}  // namespace kv
