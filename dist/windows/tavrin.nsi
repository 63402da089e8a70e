; The Windows installer: a per-user installation that needs no administrator. Built by makensis from
; the files CMake stages (STAGE), with VERSION, ICON, WIZARD_BITMAP, LICENSE_PAGE and OUTFILE defined
; on its command line.
; A 64-bit installer for a 64-bit program: Windows itself turns it away on a 32-bit system.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Tavrin"
!define DISPLAY_NAME "Tavrin 單位換算"
!define PUBLISHER "The Tavrin developers"
!define SHORTCUT "$SMPROGRAMS\${DISPLAY_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The program reads and writes Unit.Txt in its working folder, so its shortcut starts it in a folder of
; the user's own, apart from the program's files: an upgrade never touches it and an uninstall leaves it.
!define WORK_DIR "$LOCALAPPDATA\${PRODUCT}"

Name "${DISPLAY_NAME}"
OutFile "${OUTFILE}"
; Windows' own place for programs installed for one user; an earlier installation's folder wins.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1028 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1028 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1028 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1028 "FileDescription" "${DISPLAY_NAME} 安裝程式"
VIAddVersionKey /LANG=1028 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1028 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_ABORTWARNING

Var KeptNote

!define MUI_WELCOMEPAGE_TEXT "本精靈會引導您完成 $(^NameDA) 的安裝。$\r$\n$\r$\n$(^NameDA) 只安裝給您自己的帳戶使用，不需要系統管理員權限。$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
; The MIT licence asks for no consent, so the page only shows it.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "授權條款也存放在安裝資料夾的 LICENSE.txt。$_CLICK"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_PAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(^NameDA) 已安裝完成，可從「開始」功能表啟動。$\r$\n$\r$\n您的單位表 Unit.Txt 存放在 ${WORK_DIR}。"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "將從您的電腦移除 $(^NameDA)。您的單位表 Unit.Txt 會保留在 ${WORK_DIR}，不會刪除。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(^NameDA) 已從您的電腦移除。$KeptNote"
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "TradChinese"

; A running copy holds tavrin.exe open; replacing or removing it then would fail part-way.
!macro WaitForProgramClosed
  ${Do}
    FindWindow $0 "TForm1" "${PRODUCT}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 正在執行。請先關閉 ${PRODUCT}，然後重試。" \
      /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

Function StartProgram
  SetOutPath "${WORK_DIR}"
  Exec '"$INSTDIR\tavrin.exe"'
FunctionEnd

Section
  !insertmacro WaitForProgramClosed
  SetOutPath "$INSTDIR"
  File "${STAGE}\tavrin.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's working folder is the output folder at the moment it is made.
  CreateDirectory "${WORK_DIR}"
  SetOutPath "${WORK_DIR}"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\tavrin.exe" "" "$INSTDIR\tavrin.exe" 0 SW_SHOWNORMAL "" "${DISPLAY_NAME}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\tavrin.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  !insertmacro WaitForProgramClosed
  Delete "$INSTDIR\tavrin.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the folder the user chose may hold files of other programs.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The working folder goes only when the program never wrote the unit table into it.
  RMDir "${WORK_DIR}"
  ${If} ${FileExists} "${WORK_DIR}\Unit.Txt"
    StrCpy $KeptNote "$\r$\n$\r$\n您的單位表 Unit.Txt 仍保留在 ${WORK_DIR}，不再需要時可以自行刪除。"
  ${EndIf}
SectionEnd
