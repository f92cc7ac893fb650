/* The C interface of libkvsepa, the program's SEPA library: IBAN and bank-data checks
 * and SEPA XML from a tab-separated payment file. docs/SepaLibrary.md describes what it
 * does inside. The program binds the entry points by name at run time (dlsym, in the
 * order of KV_SEPA_ENTRY_POINTS); every entry point exists, the ones the library does
 * not carry out answer SEPA_NOT_SUPPORTED.
 *
 * Texts are zero-terminated UTF-8. Every call answers a 32-bit integer, 0 for success. */
#ifndef KV_SEPA_TOOLS_API_H
#define KV_SEPA_TOOLS_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Answers shared by several entry points. */
#define SEPA_OK 0
#define SEPA_NOT_INITIALISED (-999)
#define SEPA_NOT_SUPPORTED (-900)
#define SEPA_BAD_ARGUMENT (-901)
#define SEPA_INTERNAL_ERROR (-902)

/* SepaTools_GetDTAProtokoll: no further entry in the list. */
#define SEPA_LIST_END 1

/* SepaTools_ConvertCSVtoXML. */
#define SEPA_CONVERT_NO_FILE (-20)     /* the payment file cannot be read */
#define SEPA_CONVERT_NO_PAYMENTS (-21) /* no payment line */
#define SEPA_CONVERT_LINE_ERRORS (-22) /* at least one line refused: no XML written */
#define SEPA_CONVERT_WRITE_FAILED (-23) /* the XML file could not be written */
#define SEPA_CONVERT_BAD_RECORD (-24)  /* the conversion record is incomplete */

/* Conversion record of SepaTools_ConvertCSVtoXML, 1284 bytes. */
typedef struct SepaConvertRecord {
  char CsvFile[256];      /* 0: payment file path */
  char XmlFile[256];      /* 256: XML file path */
  char Date[20];          /* 512: execution or collection date, "ddmmyyyy" */
  int32_t Flags;          /* 532: 0; reserved */
  char Reserved1[75];     /* 536 */
  char AuftragName[71];   /* 611: ordering party's name */
  char AuftragBLZ[9];     /* 682: its bank code */
  char AuftragKonto[12];  /* 691: its account number */
  char AuftragBIC[12];    /* 703: its BIC */
  char AuftragIBAN[121];  /* 715: its IBAN */
  int32_t ColumnMap[12];  /* 836: library field k is file column ColumnMap[k-1] */
  char Reserved2[192];    /* 884 */
  char FileKind[2];       /* 1076: "T", a TAB-separated text file */
  char Reserved3[206];    /* 1078 */
} SepaConvertRecord;

/* Bank-data record of SepaTools_GetBLZKonto, 287 bytes. */
typedef struct SepaBankRecord {
  char Country[3];        /* 0: country code of the IBAN */
  char BLZ[9];            /* 3: bank code */
  char Konto[12];         /* 12: account number */
  char BIC[12];           /* 24: BIC */
  char BankName[59];      /* 36: bank name from the bank directory */
  char Ort[36];           /* 95: bank's town */
  char Reserved[156];     /* 131 */
} SepaBankRecord;

/* Options record of SepaTools_SetOptions, 1268 bytes. */
typedef struct SepaOptionsRecord {
  int32_t Version;        /* 0: 1 */
  char Reserved[1264];    /* 4 */
} SepaOptionsRecord;

/* Protocol record of SepaTools_GetDTAProtokoll, 852 bytes. */
typedef struct SepaProtocolRecord {
  char PmtInfId[36];      /* 0 */
  char AusfDatum[9];      /* 36: "ddmmyyyy" */
  char AuftragName[71];   /* 45 */
  char AuftragBIC[12];    /* 116 */
  char AuftragIBAN[36];   /* 128 */
  char AuftragAbwName[71];/* 164 */
  char AuftragCI[36];     /* 235 */
  char EmpfName[71];      /* 271 */
  char EmpfBIC[12];       /* 342 */
  char EmpfIBAN[36];      /* 354 */
  char EmpfAbwName[71];   /* 390 */
  char Purpose[5];        /* 461 */
  char Betrag[13];        /* 466: "1234.56" */
  char EndToEndId[36];    /* 479 */
  char MandatId[36];      /* 515 */
  char MandatDatum[9];    /* 551: "ddmmyyyy" */
  char SequenceType[5];   /* 560: FRST, RCUR, OOFF, FNAL */
  char Reserved1[11];     /* 565 */
  char SammlerSumme[13];  /* 576: the block's control sum */
  char Zweck1[71];        /* 589 */
  char Zweck2[71];        /* 660 */
  char Reserved2[121];    /* 731 */
} SepaProtocolRecord;

/* The 80 entry points in their binding order. */
#define KV_SEPA_ENTRY_POINTS(X)                                                             \
  X(SepaTools_Init) X(SepaTools_Free) X(SepaTools_GetBIC) X(SepaTools_CreateXML)              \
  X(SepaTools_CreateXMLExt) X(SepaTools_WriteXML) X(SepaTools_WriteXMLExt)                     \
  X(SepaTools_CloseXML) X(SepaTools_Version) X(SepaTools_Info) X(SepaTools_CheckIBAN)          \
  X(SepaTools_CheckIBANLand) X(SepaTools_CheckCI) X(SepaTools_CheckSEPATeilnahme)              \
  X(SepaTools_ConvertBLZKonto) X(SepaTools_GetBankInfo) X(SepaTools_GetIBANLand)               \
  X(SepaTools_GetSEPABank) X(SepaTools_GetBLZ) X(SepaTools_CheckPruefziffer)                   \
  X(SepaTools_XMLLesenInit) X(SepaTools_XMLLesen) X(SepaTools_XMLLesenClose)                   \
  X(SepaTools_AddUserBIC) X(SepaTools_DelUserBIC) X(SepaTools_GetUserBIC)                      \
  X(SepaTools_FindUserBIC) X(SepaTools_AddUserIBAN) X(SepaTools_DelUserIBAN)                   \
  X(SepaTools_GetUserIBAN) X(SepaTools_FindUserIBAN) X(SepaTools_SetErfahrung)                 \
  X(SepaTools_SetVersionUndLand) X(SepaTools_FindBLZ) X(SepaTools_XMLSetId)                    \
  X(SepaTools_XMLGetData) X(SepaTools_XMLFreeData) X(SepaTools_SearchBLZ)                      \
  X(SepaTools_ReadDTA) X(SepaTools_GetDTAInfo) X(SepaTools_PutDTAInfo)                         \
  X(SepaTools_WriteDTAtoXML) X(SepaTools_GetDTAProtokoll) X(SepaTools_FreeDTAVars)             \
  X(SepaTools_GetTargetDatum) X(SepaTools_IsTargetDatum) X(SepaTools_GetDTAFehler)             \
  X(SepaTools_SetOptions) X(SepaTools_GetBLZKonto) X(SepaTools_ConvertDTAZVtoXML)              \
  X(SepaTools_ConvertCSVtoXML) X(SepaTools_ConvertCamtToCSV) X(SepaTools_CamtOpen)             \
  X(SepaTools_CamtRead) X(SepaTools_CamtClose) X(SepaTools_GetBICInfo)                         \
  X(SepaTools_SetDTIMapping) X(SepaTools_ConvertDTI) X(SepaTools_SetLogFile)                   \
  X(SepaTools_SetLogFileInhalt) X(SepaTools_ConvertMT940) X(SepaTools_CreateAZV)               \
  X(SepaTools_WriteAZV) X(SepaTools_CloseAZV) X(SepaTools_GetLandWhg)                          \
  X(SepaTools_CreateXML007) X(SepaTools_WriteXML007) X(SepaTools_CloseXML007)                  \
  X(SepaTools_CreateCGI) X(SepaTools_WriteCGI) X(SepaTools_CloseCGI)                           \
  X(SepaTools_ConvertCamt54ToDTI) X(SepaTools_ConvertCamt53ToMT940) X(SepaTools_CreateAZVN)    \
  X(SepaTools_WriteAZVN) X(SepaTools_CloseAZVN) X(SepaTools_XMLGetDataAZVN)                    \
  X(SepaTools_CheckIBAN_Strong) X(SepaTools_SearchPurposeCodes) X(SepaTools_GetPurposeCode)

/* Entry points the library carries out, with their arguments (left out for a stand-in
 * library of the tests that defines the names otherwise). */
#ifndef KV_SEPA_NO_PROTOTYPES

/* Log file of the library. action: 1 new file, 2 append, 3 append when it exists,
 * 4 no log; content: bits 1 errors, 2 payments, 4 calls, 8 details (1..15);
 * lineEnd: 1 CR LF, 2 LF. */
int32_t SepaTools_SetLogFile(const char* path, int32_t action, int32_t content, int32_t lineEnd);
int32_t SepaTools_SetLogFileInhalt(int32_t content);
/* Folders: data (bank directory "BLZ.dat"), temporary, user (user lists in
 * "SepaUserData"); createUserData 1 makes "SepaUserData" when missing. */
int32_t SepaTools_Init(const char* dataPath, const char* tempPath, const char* userPath, int32_t createUserData);
int32_t SepaTools_Free(void);
/* version: 6 (pain.001.001.03 / pain.008.001.02); country: 0 Germany. */
int32_t SepaTools_SetVersionUndLand(int32_t version, int32_t country);
int32_t SepaTools_SetOptions(const SepaOptionsRecord* options);
int32_t SepaTools_GetBLZKonto(const char* iban, SepaBankRecord* bank);
int32_t SepaTools_ConvertCSVtoXML(const SepaConvertRecord* convert);
/* kind 0 written payments, 1 errors; *index starts at 1 and is advanced. */
int32_t SepaTools_GetDTAProtokoll(SepaProtocolRecord* entry, int32_t kind, int32_t* index);
int32_t SepaTools_FreeDTAVars(void);
/* 0 valid; otherwise a bank-data code (-2 .. -6). Blanks and lower case are allowed. */
int32_t SepaTools_CheckIBAN(const char* iban);
int32_t SepaTools_CheckIBAN_Strong(const char* iban);
/* 0 when the BIC has the ISO 9362 form (8 or 11 characters), else -1. */
int32_t SepaTools_GetBICInfo(const char* bic);
/* 0 when the creditor identifier's check digits hold, else -1. */
int32_t SepaTools_CheckCI(const char* ci);
/* The user BIC list: a bank code (or the bank part of a foreign IBAN) and its BIC. */
int32_t SepaTools_AddUserBIC(const char* bankCode, const char* bic);
int32_t SepaTools_DelUserBIC(const char* bankCode);
int32_t SepaTools_GetUserBIC(const char* bankCode, char* bic, int32_t size);
int32_t SepaTools_FindUserBIC(const char* bic, char* bankCode, int32_t size);
/* The user IBAN list: an old bank code and account number and the IBAN that replaces them. */
int32_t SepaTools_AddUserIBAN(const char* bankCode, const char* account, const char* iban);
int32_t SepaTools_DelUserIBAN(const char* bankCode, const char* account);
int32_t SepaTools_GetUserIBAN(const char* bankCode, const char* account, char* iban, int32_t size);
int32_t SepaTools_FindUserIBAN(const char* iban, char* bankCodeAndAccount, int32_t size);
/* "kvsepa <version>" into the buffer. */
int32_t SepaTools_Version(char* text, int32_t size);
#endif

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(SepaConvertRecord) == 1284, "conversion record layout");
static_assert(__builtin_offsetof(SepaConvertRecord, Flags) == 532, "conversion record layout");
static_assert(__builtin_offsetof(SepaConvertRecord, AuftragName) == 611, "conversion record layout");
static_assert(__builtin_offsetof(SepaConvertRecord, AuftragIBAN) == 715, "conversion record layout");
static_assert(__builtin_offsetof(SepaConvertRecord, ColumnMap) == 836, "conversion record layout");
static_assert(__builtin_offsetof(SepaConvertRecord, FileKind) == 1076, "conversion record layout");
static_assert(sizeof(SepaBankRecord) == 287, "bank-data record layout");
static_assert(__builtin_offsetof(SepaBankRecord, BIC) == 24, "bank-data record layout");
static_assert(sizeof(SepaOptionsRecord) == 1268, "options record layout");
static_assert(sizeof(SepaProtocolRecord) == 852, "protocol record layout");
static_assert(__builtin_offsetof(SepaProtocolRecord, Betrag) == 466, "protocol record layout");
static_assert(__builtin_offsetof(SepaProtocolRecord, SequenceType) == 560, "protocol record layout");
static_assert(__builtin_offsetof(SepaProtocolRecord, SammlerSumme) == 576, "protocol record layout");
static_assert(__builtin_offsetof(SepaProtocolRecord, Zweck2) == 660, "protocol record layout");
#endif

#endif
