// The stored-property lists of the three storages, in the order the job file holds
// them. Double entries (OptUpdate by Checked and then State, SummeLog in "common")
// are part of the format: the later entry of a control decides on loading.
#include "jobs/options/OptionCatalog.h"

namespace kv {

// Each entry is a control name, a dot and a property name as OptionPropName spells it; by the key
// rule in OptionKinds.h, "APAN.Text" stands for the file key "APAN_Text". The order is part of the
// format, so the list must not be sorted: it runs by name as far as "ZielPfad.Text", and the keys
// after that, such as "OptGrpSuffix.Checked", stand out of that order. A new key belongs at the
// end, where it leaves the position of the existing ones unchanged.
const std::vector<std::string_view>& JobStorageList() {
  // The property decides how much of a control survives saving. A three-state box needs "State",
  // because "Checked" would turn grayed into unchecked. OptGrpPfad is listed by "Tag", which holds
  // its grouping mode, and not by its check mark. For OptUpdate the order of the pair matters: a
  // grayed box gives Checked = false and State = cbsGrayed, so loading first unchecks it and then
  // grays it. With the two entries swapped it would end unchecked.
  static const std::vector<std::string_view> k = {
      "APAN.Text", "APAV.Text", "APF.Checked", "APLN.Text", "APLV.Text", "APN.Checked",
      "APN2.Checked", "APN3.State", "APND1.Checked", "APNDPL.Text", "APNDPP.Text",
      "APNDPR.Text", "APNDW.Checked", "APNDX.Checked", "APNDZ.Value", "APRN.Text", "APRV.Text",
      "APV.Checked", "APVD1.Checked", "APVDPL.Text", "APVDPP.Text", "APVDPR.Text",
      "APVDW.Checked", "APVDX.Checked", "APW.Checked", "APW1.Checked", "APW2.Checked",
      "APX.Checked", "APX1.Checked", "APZ.Value", "APZ1.Value", "APZ2.Value", "ArchivPfad.Text",
      "ArchivPfad2.Text", "ArcLog.Checked", "AXX.State", "BisDatum.Date", "BisGroesse.Value",
      "BisZeit.Time", "CopyBlockSize.Value", "CopyLog.Checked", "CopyPause.Value",
      "DelLog.Checked", "diffSekunden.Value", "DirLog.State", "doitLog.Checked",
      "DownLog.Checked", "ErrorLog.Checked", "FilterDatei.Text", "FiltLog.Checked",
      "FreigabeBis.Time", "FreigabeVon.Time", "FreigabeWochentag.EditValue", "htmlExpFile.Text",
      "htmlExpFolder.Text", "htmlKeyWord.Text", "htmlPar.Text", "htmlPass.Text", "htmlUrl.Text",
      "htmlUser.Text", "JAA.Checked", "JAAP.Text", "JAAU.Text", "JAQ.Checked", "JAQP.Text",
      "JAQU.Text", "JAV.Checked", "JAVP.Text", "JAVU.Text", "JAZ.Checked", "JAZP.Text",
      "JAZU.Text", "JMB1.Checked", "JME1.Checked", "JMLG.Checked", "JMP.Checked",
      "JobCounter.Value", "JobCountLoop.Checked", "JobCountMax.Value", "JobCountMin.Value",
      "JobCountPlus.Value", "JobLastDate.Date", "JobLastTime.Time", "JobNextDate.Date",
      "JobNextTime.Time", "JobRetry.Value", "JobStartdatum.Date", "JobStartzeit.Time",
      "JobStopDatum.Date", "JobWochentag.EditValue", "JobZeitsteuerung.State",
      "MaxErrors.Value", "MaxErrorsStop.Checked", "NoFilesStop.Checked", "OptAbgleich.Checked",
      "OptAKA.Checked", "OptAKH.Checked", "OptAKR.Checked", "OptAKY.Checked",
      "OptAlter.Checked", "OptAnzeige.Checked", "OptAQA.State", "OptAQH.State", "OptAQR.State",
      "OptAQY.State", "OptArchiv.Checked", "OptArchiv2.Checked", "OptArchivBit.State",
      "OptArchivBit2.Checked", "OptArchivBitWTVoll.EditValue", "OptArchivPfad.Checked",
      "OptAUA.Checked", "optAuchGroesse.Checked", "OptAUH.Checked", "OptAUR.Checked",
      "OptAUY.Checked", "OptAZA.State", "OptAZH.State", "OptAZR.State", "OptAZY.State",
      "OptConnectionHold.Checked", "OptDelete.Checked", "OptDelete2.Checked",
      "OptDelOverwrite.Checked", "OptDirExclude.Checked", "OptDirInclude.Checked",
      "OptDirLeer.Checked", "OptDSTignore.Checked", "OptEmptyFolderCopy.Checked",
      "OptExtern.Checked", "OptFehler.Checked", "optFolderMon1.Checked",
      "optFolderMon2.Checked", "optFolderMon3.Checked", "optFolderMonAttr.Checked",
      "optFolderMonCreationTime.Checked", "optFolderMonDirName.Checked",
      "OptFolderMonDoChanged.Checked", "OptFolderMonDoDeleted.Checked",
      "OptFolderMonDoNew.Checked", "OptFolderMonFileName.Checked",
      "optFolderMonLastAccessTime.Checked", "optFolderMonLastWriteTime.Checked",
      "optFolderMonLog.Checked", "optFolderMonSecurityAttr.Checked", "optFolderMonSize.Checked",
      "OptFolderMonWait.Value", "OptFortschritt.Checked", "OptFreigabe.Checked",
      "OptFreigabeTag.EditValue", "OptFreigabeTagNr.Value", "OptGrpPfad.Tag",
      "OptHtmlDownload.Checked", "OptHtmlExport.Checked", "OptHtmlExtDatei1.Checked",
      "OptHtmlExtDatei2.Checked", "OptHtmlExtDatei3.Checked", "OptHtmlExtDatei4.Checked",
      "OptHtmlExtDatei5.Checked", "OptHtmlExtDatei6.Checked", "OptHTMLproxy.Text",
      "OptHtmlSelect.Checked", "OptHtmlTimeout1.Value", "OptHtmlTimeout2.Value",
      "OptMonat.Checked", "OptMonatFreigabe.EditValue", "OptMove.Checked", "OptNeuer.Checked",
      "OptNullByteCopy.Checked", "OptNurDatum.Checked", "OptNurGroesse.Checked",
      "OptNurNeu.Checked", "OptOnePfad.Checked", "OptQuellAll.Checked", "OptQuelPfad.Checked",
      "OptSqlAnzeige.Checked", "OptSqlExpCsv1.Checked", "OptSqlExpCsv2.Checked",
      "OptSqlExpCsv3.Checked", "OptSqlExpCsv4.Checked", "OptSqlExpCsv5.Checked",
      "OptSqlExpCsv6.State", "OptSqlExpDecimalPoint.Checked", "OptSqlExport.Checked",
      "OptSqlExpTyp1.Checked", "OptSqlExpTyp2.Checked", "OptSqlExpTyp3.Checked",
      "OptSqlExpTyp4.Checked", "OptSqlExpTyp5.Checked", "OptSqlExpTyp6.Checked",
      "OptSqlExtDatei1.Checked", "OptSqlExtDatei2.Checked", "OptSqlExtDatei3.Checked",
      "OptSqlExtDatei4.Checked", "OptSqlExtDatei5.Checked", "OptSqlExtDatei6.Checked",
      "OptSQLExtEmpty.Checked", "optSqlImpBuildFieldName.Checked",
      "OptSqlImpDecimalPoint.Checked", "optSqlImpFirstLineFieldNames.Checked",
      "OptSqlImpFormatUtf8.Checked", "optSqlImport.Checked", "OptSQLImportDatei.Checked",
      "OptSqlImpTrim.Checked", "optSqlImpTyp1.Checked", "optSqlImpTyp2.Checked",
      "optSqlImpTyp3.Checked", "optSqlImpTyp4.Checked", "OptSqlLesen.Checked",
      "OptSqlQuery.Checked", "OptSqlQueryZeilen.Checked", "OptSqlScript.Checked",
      "OptSqlScriptZeilen.Checked", "OptSqlTransfer.Checked", "OptSubPfad.Checked",
      "OptSync.Checked", "OptTest.Checked", "OptTextFind.State", "OptTextFindInhalt.Text",
      "OptTextFindWord.Checked", "OptUngleichDatum.Checked", "OptUngleichGroesse.Checked",
      "OptUpdate.Checked", "OptUpdate.State", "OptUserAgent.Text", "OptVersAbgleich.Checked",
      "OptVersion.Checked", "OptWindows.ItemIndex", "OptZielAll.Checked", "optZielFrei.Checked",
      "OptZielFreiCheck.Checked", "OptZielMax.Checked", "OverLog.Checked", "SaveKonfig.Checked",
      "SaveLog.Checked", "skipLog.Checked", "sollJahre.Value", "sollMinuten.Value",
      "sollMonate.Value", "sollSekunden.Value", "sollStunden.Value", "sollTage.Value",
      "sqlDatabase.Text", "SqlDatabase2.Text", "sqlExpFile.Text", "sqlExpFolder.Text",
      "sqlExpReportName.Text", "sqlimpFile.Text", "sqlImpFolder.Text", "sqlPass.Text",
      "SqlPass2.Text", "sqlScriptFile.Text", "sqlScriptFolder.Text", "SqlServer1FB.Checked",
      "SqlServer1MS.Checked", "SqlServer2.Text", "sqlServer.Text", "SqlServer2FB.Checked",
      "SqlServer2MS.Checked", "SqlTableName.Text", "sqlUser.Text", "SqlUser2.Text",
      "SuchDatei.Text", "SuchPfad.Text", "SummeLog.Checked", "UpdateLog.Checked",
      "VerLog.Checked", "VersionPfad.Text", "VonDatum.Date", "VonGroesse.Value", "VonZeit.Time",
      "ZielBlock.Value", "ZielFreiMB.Value", "ZielMax.Value", "ZielPfad.Text",
      "OptGrpSuffix.Checked", "OptSqlFeldInhalte.Checked", "OptSqlFeldNamen.State",
      "OptSqlMatchNamen.Text", "JobCountHalt.Checked", "optFolderMonStartAll.Checked",
      "Opt_QLW_Label.Text", "Opt_QLW_Serial.Text", "Opt_ZLW_Label.Text", "Opt_ZLW_Serial.Text",
      // The MySQL kind boxes come last, after every key that older readers know.
      "SqlServer1My.Checked", "SqlServer2My.Checked",
  };
  // The vector is built on the first call and lives until the program ends, so callers may keep
  // the reference. The entries are views of string literals and own no memory; an entry made from
  // a temporary string would dangle.
  return k;
}

// These are the keys of the program-wide settings. Three of them, "SaveKonfig.Checked",
// "SaveLog.Checked" and "SummeLog.Checked", are in the job list too, so a key alone does not tell
// which storage a value came from; the section has to be known as well. Similar names need not be
// stored alike: ProgZeitsteuerung is kept by "Checked" here, while JobZeitsteuerung is kept by
// "State" in the job list.
const std::vector<std::string_view>& CommonStorageList() {
  // Two properties occur in this list alone: "AuftragInfo.Lines", the text of a memo, and
  // "JobList.Height", the splitter position, which an Option of kind JobList holds as its
  // whole-number value. SummeLog has the same pair as OptUpdate in the job list, with "State" last
  // so that a grayed box survives loading. Code that goes through the list must not drop the
  // second entry of a control as a duplicate.
  static const std::vector<std::string_view> k = {
      "AuftragInfo.Lines", "JobList.Height", "LogAuftraginfo.Checked", "LogBetreff.Text",
      "LogDatei.Text", "LogNotNullOnly.Checked", "LogPfad.Text", "MaxErrorsStopAll.Checked",
      "MaxErrorsStopAllCount.Value", "OptPlaySound.Checked", "OptProgAuto.Checked",
      "OptProgAutoTime.Time", "OptProtFind.State", "OptProtFindText.Text",
      "OptZeiteinheit.State", "ProgDashboard.Checked", "ProgDashboardModul.Text",
      "ProgDashboardProxy.Text", "ProgDashboardServer.Text", "ProgDashboardTimeout.Value",
      "ProgDashboardTyp.Text", "ProgLastDate.Date", "ProgLastTime.Time", "ProgNextDate.Date",
      "ProgNextTime.Time", "ProgRetry.Value", "ProgStartdatum.Date", "ProgStartzeit.Time",
      "ProgStopDatum.Date", "ProgWochentag.EditValue", "ProgZeitsteuerung.Checked",
      "SaveKonfig.Checked", "SaveLog.Checked", "SaveLogHtml.Checked", "SaveLogSingle.Checked",
      "SaveLogSingleExclude.Checked", "SummeLog.Checked", "SummeLog.State", "systemLog.Checked",
      "XAA.Checked", "XAAP.Text", "XAAU.Text", "XAM.Checked", "XAMP.Text", "XAMTLS.Checked",
      "XAMU.Text", "XAP.Checked", "XAPP.Text", "XAPU.Text", "XAQ.Checked", "XAQP.Text",
      "XAQU.Text", "XAV.Checked", "XAVP.Text", "XAVU.Text", "XAZ.Checked", "XAZP.Text",
      "XAZU.Text", "xInfo1.Text", "xInfo2.Text", "xInfo3.Text", "xInfo4.Text", "xInfo5.Text",
      "XMA1.Checked", "XMAA.Text", "XMAD.Text", "XMAD1.Text", "XMAD2.Text", "XMAD3.Text",
      "XMAD4.Text", "XMAD5.Text", "XMAF.Checked", "XMAN.Text", "XMB2.Text", "XMBA.Text",
      "XMCA.Text", "XMCN.Text", "XME0.Checked", "XME1.Checked", "XME2.Checked", "XME3.Checked",
      "XME4.Checked", "XMP.Checked", "XMS.Checked", "XMSI.Text", "XMSP.Text", "XMVA.Text",
      "XMVN.Text", "XPAllways.Checked", "XPAN.Text", "XPAV.Text", "XPF.Checked", "XPLN.Text",
      "XPLV.Text", "XPN.Checked", "XPRN.Text", "XPRV.Text", "XPV.Checked", "XPW.Checked",
      "XPX.Checked", "XPZ.Value",
  };
  // As with the job list, the one shared vector is returned by reference and is const, so no
  // caller can change the order for the others.
  return k;
}

// Each of these 21 keys is in CommonStorageList as well, so the mail settings can be held as a set
// of their own or as part of the program-wide ones. A key added, renamed or removed here usually
// needs the same step there, and the control's mask must then carry both bits, Common (2) and Mail
// (4), which makes 6.
const std::vector<std::string_view>& MailStorageList() {
  // The order is this storage's own and differs from the common list: here XAMTLS and XAMU come
  // before XAMP, there XAMP comes first. Do not derive one list from the other by filtering, as
  // that would change the order of the keys.
  static const std::vector<std::string_view> k = {
      "XAM.Checked", "XAMTLS.Checked", "XAMU.Text", "XAMP.Text", "XMS.Checked", "XMSI.Text",
      "XMSP.Text", "XMP.Checked", "XME0.Checked", "XME1.Checked", "XME2.Checked",
      "XME3.Checked", "XME4.Checked", "XMVA.Text", "XMVN.Text", "XMAA.Text", "XMAN.Text",
      "XMCA.Text", "XMCN.Text", "XMBA.Text", "XMB2.Text",
  };
  // The reference stays valid for the rest of the program, like those of the other two lists.
  return k;
}

}  // namespace kv
