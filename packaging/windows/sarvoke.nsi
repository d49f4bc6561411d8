; The Windows installer of Sarvoke. scripts/package-windows compiles it with makensis and these defines:
;   VERSION       the program's version (2.1)
;   VERSION_QUAD  the same in four numbers for the file's version resource (2.1.0.0)
;   EXEDIR        the folder holding sarvoke.exe, sarvoke-window.exe when the window is built, README.txt
;   OUTFILE       the installer to write
; For all users it installs into Program Files, for the current user alone into the user's own programs
; folder (%LOCALAPPDATA%\Programs); /AllUsers or /CurrentUser on the command line choose without asking,
; /S installs silently with the default components, /D=FOLDER (last) names another folder.
; The uninstaller removes the files, shortcuts and registry keys it made, and nothing of the user's: the
; settings in %APPDATA%\Sarvoke, or a settings file the user put in the program's folder, stay.
;
; This file is UTF-8 with a byte order mark, so that makensis reads its Chinese text as such.

!ifndef VERSION
  !error "makensis -DVERSION=x.y is required"
!endif
!ifndef VERSION_QUAD
  !error "makensis -DVERSION_QUAD=x.y.z.w is required"
!endif
!ifndef EXEDIR
  !error "makensis -DEXEDIR=FOLDER is required"
!endif
!ifndef OUTFILE
  !error "makensis -DOUTFILE=FILE is required"
!endif

Unicode true
; The program is a 64-bit one and so is its installer: it runs wherever the program can, and sees the
; 64-bit Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestSupportedOS all
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvoke"
; The Start-menu entry and the desktop shortcut open the window when the window is built; otherwise
; they open the command line program.
!if /FileExists "${EXEDIR}/sarvoke-window.exe"
  !define WINDOW_EXE
  !define MAIN_EXE "sarvoke-window.exe"
!else
  !define MAIN_EXE "sarvoke.exe"
!endif

Name "Sarvoke"
OutFile "${OUTFILE}"
BrandingText "Sarvoke ${VERSION}"

; The version resource carries no copyright line (makensis warns of a missing one).
!pragma warning disable 9100
VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "Sarvoke"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "Sarvoke"
VIAddVersionKey /LANG=0 "FileDescription" "Sarvoke ${VERSION} Setup"

; Per-machine or per-user: an administrator may choose (page or command line), a user installs for
; himself. The folder and the mode of an earlier installation are offered again.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Sarvoke"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!define MULTIUSER_INSTALLMODE_UNFUNCTION un.KeepOwnFolder
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

; MultiUser.nsh sets the default folder of a mode whenever the mode is chosen, over a folder given with
; /D=; the folder given wins. The uninstaller works on the folder it was started from, not on the one
; the registry names.
Var CommandLineFolder
Var OwnFolder

Function KeepCommandLineFolder
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
FunctionEnd

Function un.KeepOwnFolder
  ${If} $OwnFolder != ""
    StrCpy $INSTDIR $OwnFolder
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $CommandLineFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  StrCpy $OwnFolder $INSTDIR
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The program's own icon for the installer and the uninstaller, where the tree has it.
!if /FileExists "${__FILEDIR__}/../../src/gui/sarvoke.ico"
  !define MUI_ICON "${__FILEDIR__}/../../src/gui/sarvoke.ico"
  !define MUI_UNICON "${__FILEDIR__}/../../src/gui/sarvoke.ico"
!endif
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The program speaks Chinese; a system in neither language gets the installer in Chinese too.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString SectionProgram ${LANG_SIMPCHINESE} "Sarvoke 程序"
LangString SectionProgram ${LANG_ENGLISH} "Sarvoke"
LangString SectionProgramText ${LANG_SIMPCHINESE} "程序文件、开始菜单中的 Sarvoke 和卸载程序。"
LangString SectionProgramText ${LANG_ENGLISH} "The program's files, Sarvoke in the Start menu and the uninstaller."
LangString SectionDesktop ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString SectionDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString SectionDesktopText ${LANG_SIMPCHINESE} "在桌面上放一个打开 Sarvoke 的快捷方式。"
LangString SectionDesktopText ${LANG_ENGLISH} "A shortcut on the desktop that opens Sarvoke."

Section "!$(SectionProgram)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${EXEDIR}/sarvoke.exe"
!ifdef WINDOW_EXE
  File "${EXEDIR}/sarvoke-window.exe"
!endif
  File "${EXEDIR}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Sarvoke.lnk" "$INSTDIR\${MAIN_EXE}"

  ; Add/Remove Programs, in HKLM for all users and in HKCU for one (SHCTX follows the mode). The
  ; uninstaller is told the mode, so that it looks in the same places.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Sarvoke"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Sarvoke"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_EXE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "$(SectionDesktop)" SecDesktop
  CreateShortcut "$DESKTOP\Sarvoke.lnk" "$INSTDIR\${MAIN_EXE}"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(SectionProgramText)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} $(SectionDesktopText)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Delete "$SMPROGRAMS\Sarvoke.lnk"
  Delete "$DESKTOP\Sarvoke.lnk"
  ; Only what an installer of this program puts there (the window too, which an earlier version may have
  ; installed); a settings file the user keeps in this folder stays, and with it the folder.
  Delete "$INSTDIR\sarvoke.exe"
  Delete "$INSTDIR\sarvoke-window.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
