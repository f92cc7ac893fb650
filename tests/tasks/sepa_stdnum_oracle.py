#!/usr/bin/python3
"""The SEPA library's IBAN, BIC and creditor-id checks agree with python3-stdnum's on a
list of valid and invalid numbers. Argument: the path of libkvsepa.so."""
import ctypes
import sys

from stdnum import bic, iban
from stdnum.eu import at_02

VALID_IBANS = [
    "DE89370400440532013000", "DE02120300000000202051", "DE02500105170137075030",
    "DE02100500000054540402", "AT611904300234573201", "CH9300762011623852957",
    "LI21088100002324013AA", "NL91ABNA0417164300", "PL61109010140000071219812874",
    "GB29NWBK60161331926819", "FR1420041010050500013M02606", "IT60X0542811101000000123456",
    "LU280019400644750000", "IE29AIBK93115212345678", "DK5000400440116243",
    "SE4550000000058398257466", "FI2112345600000785", "CZ6508000000192000145399",
    "HU42117730161111101800000000", "PT50000201231234567890154", "GR1601101250000000012300695",
    "SK3112000000198742637541", "SI56263300012039086", "LT121000011101001000",
    "LV80BANK0000435195001", "EE382200221020145685", "MT84MALT011000012345MTLCAST001S",
    "CY17002001280000001200527600", "HR1210010051863000160", "RO49AAAA1B31007593840000",
    "BG80BNBG96611020345678", "IS140159260076545510730339", "MC5811222000010123456789030",
    "SM86U0322509800000000270100", "GI75NWBK000000007099453", "TR330006100519786457841326",
]

def variants(number):
    """Mutations of a valid IBAN: blanks and lower case (still valid), one digit
    changed, check digits changed, one character short, one too many, a country
    outside the registry, letters as check digits."""
    yield " ".join(number[i:i + 4] for i in range(0, len(number), 4)).lower()
    last = number[-1]
    yield number[:-1] + ("0" if last != "0" else "1") if last.isdigit() else number[:-1] + "Z"
    yield number[:2] + ("%02d" % ((int(number[2:4]) + 1) % 100)) + number[4:]
    yield number[:-1]
    yield number + "0"
    yield "XX" + number[2:]
    yield number[:2] + "AB" + number[4:]

INVALID_IBANS = ["", "DE", "DE00", "DE8937040044053201300!", "12345678901234567890"]

BICS = [
    "DEUTDEFF", "DEUTDEFF500", "COBADEFFXXX", "INGDDEFFXXX", "NWBKGB2L", "BNPAFRPP",
    "deutdeff", "DEUT DE FF", "DEUTDEF", "DEUTDEFF50", "DEUTDEFF5000", "DEU1DEFF",
    "DEUTD1FF", "1EUTDEFF", "DEUTDEF!", "", "DEUTDEFFX1X",
]

CREDITOR_IDS = [
    "DE98ZZZ09999999999", "DE99ZZZ09999999999", "DE98AAA09999999999", "AT61ZZZ01234567890",
    "de98 zzz0 9999 9999 99", "DE98ZZZ0999999999", "NL97ZZZ123456780001", "FR72ZZZ123456",
    "DE9", "",
]

def stdnum_ok(module, number):
    try:
        module.validate(number)
        return True
    except Exception:
        return False

def main():
    lib = ctypes.CDLL(sys.argv[1])
    failures = []
    ibans = list(VALID_IBANS) + INVALID_IBANS
    for number in VALID_IBANS:
        ibans.extend(variants(number))
    checks = [
        ("IBAN", ibans, lib.SepaTools_CheckIBAN, iban),
        ("BIC", BICS, lib.SepaTools_GetBICInfo, bic),
        ("CI", CREDITOR_IDS, lib.SepaTools_CheckCI, at_02),
    ]
    for kind, numbers, ours_check, module in checks:
        for number in numbers:
            ours = ours_check(number.encode()) == 0
            theirs = stdnum_ok(module, number)
            if ours != theirs:
                failures.append("%s %r: library %s, stdnum %s" % (kind, number, ours, theirs))
    for valid in VALID_IBANS:
        if not stdnum_ok(iban, valid):
            failures.append("sample %r is not valid for stdnum" % valid)
    for line in failures:
        print(line)
    print("%d IBANs, %d BICs, %d creditor ids checked" % (len(ibans), len(BICS), len(CREDITOR_IDS)))
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
