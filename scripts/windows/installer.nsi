; The Windows installer: both programs into Programme\Tabulonconverter with
; their licences, the guide and the source, a start-menu entry, "Öffnen
; mit" for .csv files and workbooks (.xlsx, .xlsm, .ods; the user's default
; programs for them stay), an uninstaller; German
; texts, the licence shown before installing; silent with /S.
; makensis -DVERSION=0.7 -DBINDIR=... -DMARK=... -DLICENSEPAGE=... -DICON=... -DOUTFILE=... installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define APPNAME "Tabulonconverter"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPNAME}"
; "Öffnen mit": a program ID of its own, listed for .csv and the workbooks
; beside the others.
!define PROGID "Tabulonconverter.csv"
!macro ForEachListType MACRO
  !insertmacro ${MACRO} ".csv"
  !insertmacro ${MACRO} ".xlsx"
  !insertmacro ${MACRO} ".xlsm"
  !insertmacro ${MACRO} ".ods"
!macroend
!macro ListOpenWith TYPE
  WriteRegStr HKLM "Software\Classes\${TYPE}\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "Software\Classes\Applications\Tabulonconverter.exe\SupportedTypes" "${TYPE}" ""
!macroend
!macro UnlistOpenWith TYPE
  DeleteRegValue HKLM "Software\Classes\${TYPE}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\${TYPE}\OpenWithProgids"
!macroend

Name "${APPNAME} ${VERSION}"
Caption "${APPNAME} ${VERSION} einrichten"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APPNAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${APPNAME} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=1031 "FileDescription" "${APPNAME} einrichten"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "Karvestad"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Karvestad"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tabulonconverter.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Tabulonconverter jetzt starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSEPAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Tabulonconverter braucht ein 64-Bit-Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Tabulonconverter" SecMain
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BINDIR}\Tabulonconverter.exe"
  File "${BINDIR}\tabulonconverter-batch.exe"
  File "${BINDIR}\LICENSE.txt"
  File "${BINDIR}\THIRD-PARTY.txt"
  File "${BINDIR}\Anleitung.md"
  File "${BINDIR}\Tabulonconverter-Quelltext.zip"
  ; The mark of an installed program: its exports go to the documents
  ; folder, never beside it, whoever runs it.
  File "${MARK}"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"

  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "CSV-Datei (Tabulonconverter)"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\Tabulonconverter.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\Tabulonconverter.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Applications\Tabulonconverter.exe" "FriendlyAppName" "${APPNAME}"
  !insertmacro ForEachListType ListOpenWith
  WriteRegStr HKLM "Software\Classes\Applications\Tabulonconverter.exe\shell\open\command" "" '"$INSTDIR\Tabulonconverter.exe" "%1"'


  CreateDirectory "$SMPROGRAMS\${APPNAME}"
  CreateShortcut "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk" "$INSTDIR\Tabulonconverter.exe"
  CreateShortcut "$SMPROGRAMS\${APPNAME}\${APPNAME} entfernen.lnk" "$INSTDIR\Deinstallieren.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APPNAME} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Karvestad"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tabulonconverter.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\Tabulonconverter.exe"
  Delete "$INSTDIR\tabulonconverter-batch.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.txt"
  Delete "$INSTDIR\Anleitung.md"
  Delete "$INSTDIR\Tabulonconverter-Quelltext.zip"
  Delete "$INSTDIR\tabulonconverter-installiert"
  Delete "$INSTDIR\Deinstallieren.exe"
  ; An export folder beside the programs holds the user's files: it stays.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk"
  Delete "$SMPROGRAMS\${APPNAME}\${APPNAME} entfernen.lnk"
  RMDir "$SMPROGRAMS\${APPNAME}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro ForEachListType UnlistOpenWith
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegKey HKLM "Software\Classes\Applications\Tabulonconverter.exe"
SectionEnd
