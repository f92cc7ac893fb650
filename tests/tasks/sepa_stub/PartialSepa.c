/* A stand-in SEPA library for the binding tests: every entry point but the last
 * (SepaTools_GetPurposeCode), so that the binding must stop at that name. */
#define KV_SEPA_NO_PROTOTYPES
#include "tasks/sepa/lib/SepaToolsApi.h"

#define SepaTools_GetPurposeCode SepaTools_GetPurposeCode_left_out
#define KV_STUB(name) __attribute__((visibility("default"))) int name(void) { return 0; }
KV_SEPA_ENTRY_POINTS(KV_STUB)
