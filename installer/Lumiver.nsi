; The installer of Lumiver: the maker (which carries the player), its help
; files in Russian and English and a short read-me in each, for the current
; user or for all users, with a Start-menu folder and an uninstaller that
; removes everything it installed. It speaks Russian on a Russian Windows
; and English on any other, as the maker does; the Start-menu folder and its
; shortcuts are named in that language.
;
;   makensis -DARCH=x86|amd64 -DSOURCE=<folder> -DOUTFILE=<setup.exe> -DVERSION=3.0 Lumiver.nsi
Unicode true
!ifndef ARCH
  !define ARCH x86
!endif
!ifndef VERSION
  !define VERSION 3.0
!endif
Target ${ARCH}-unicode
SetCompressor /SOLID lzma

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumiver"

Name "$(Product) ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "Lumiver"
!if ${ARCH} == amd64
  !define MULTIUSER_USE_PROGRAMFILES64
!endif
!include MultiUser.nsh
!include MUI2.nsh

!define MUI_ICON "${SOURCE}\lmv.ico"
!define MUI_UNICON "${SOURCE}\lmv.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\lmv.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The user's interface language picks one of these; any language but these
; two gets the first.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString Product ${LANG_ENGLISH} "Lumiver"
LangString Product ${LANG_RUSSIAN} "Лумивер"
LangString Team ${LANG_ENGLISH} "The Lumiver Team"
LangString Team ${LANG_RUSSIAN} "Команда Лумивер"
LangString HelpShortcut ${LANG_ENGLISH} "Help"
LangString HelpShortcut ${LANG_RUSSIAN} "Справка"
LangString HelpFile ${LANG_ENGLISH} "Help-en.chm"
LangString HelpFile ${LANG_RUSSIAN} "Help.chm"
LangString UninstallShortcut ${LANG_ENGLISH} "Uninstall Lumiver"
LangString UninstallShortcut ${LANG_RUSSIAN} "Удалить Лумивер"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Лумивер"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка программы Лумивер"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "Команда Лумивер"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Lumiver"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Lumiver Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "The Lumiver Team"

Function .onInit
  ; A folder given with /D wins over the one the install mode suggests.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_INIT
  StrCmp $0 "" +2
    StrCpy $INSTDIR $0
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Lumiver"
  SetOutPath "$INSTDIR"
  File "${SOURCE}\lmv.exe"
  File "${SOURCE}\Help.chm"
  File "${SOURCE}\Help-en.chm"
  File "${SOURCE}\Readme.txt"
  File "${SOURCE}\Readme-en.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; Where the uninstaller finds the Start-menu folder, whatever language it runs in.
  WriteRegStr SHCTX "${KEY}" "StartMenuFolder" "$SMPROGRAMS\$(Product)"
  CreateDirectory "$SMPROGRAMS\$(Product)"
  CreateShortcut "$SMPROGRAMS\$(Product)\$(Product).lnk" "$INSTDIR\lmv.exe"
  CreateShortcut "$SMPROGRAMS\$(Product)\$(HelpShortcut).lnk" "$INSTDIR\$(HelpFile)"
  CreateShortcut "$SMPROGRAMS\$(Product)\$(UninstallShortcut).lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr SHCTX "${KEY}" "DisplayName" "$(Product) ${VERSION}"
  WriteRegStr SHCTX "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${KEY}" "Publisher" "$(Team)"
  WriteRegStr SHCTX "${KEY}" "DisplayIcon" "$INSTDIR\lmv.exe"
  WriteRegStr SHCTX "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\lmv.exe"
  Delete "$INSTDIR\Help.chm"
  Delete "$INSTDIR\Help-en.chm"
  Delete "$INSTDIR\Readme.txt"
  Delete "$INSTDIR\Readme-en.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder the installer made, in the language it ran in.
  ReadRegStr $0 SHCTX "${KEY}" "StartMenuFolder"
  StrCmp $0 "" 0 +2
    StrCpy $0 "$SMPROGRAMS\$(Product)"
  Delete "$0\Lumiver.lnk"
  Delete "$0\Лумивер.lnk"
  Delete "$0\Help.lnk"
  Delete "$0\Справка.lnk"
  Delete "$0\Uninstall Lumiver.lnk"
  Delete "$0\Удалить Лумивер.lnk"
  RMDir "$0"
  DeleteRegKey SHCTX "${KEY}"
SectionEnd
