; The Windows setup of Sonorift. Installs for the current user only, without administrator
; rights, into %LOCALAPPDATA%\Programs\Sonorift: the folder whose bin\ the program also uses
; for its per-user yt-dlp.exe. Made by tools/windows/installer.sh, which passes:
;   VERSION  the program's version (x.y.z)       OUTFILE  the setup file to write
;   ICON     the program's .ico                  SIZE_KB  what the installed files take
;   FILES    the generated install list          UNFILES  the generated uninstall list
;   YTDLP    (optional) a yt-dlp.exe to ship in bin\
; Silent use: setup.exe /S, Uninstall.exe /S; the uninstaller removes the program's settings
; only when asked, or with /REMOVESETTINGS.

; A 64-bit setup, like the program: it runs where the program runs, and under wine64.
Target amd64-unicode
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "Sonorift"
!define PUBLISHER "Quillon"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sonorift"
!define SETTINGS_KEY "Software\Quillon\Sonorift"
; Where the program looks for its per-user yt-dlp.exe, wherever it is installed.
!define TOOL_DIR "$LOCALAPPDATA\Programs\Sonorift\bin"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Sonorift"
BrandingText "${PRODUCT} ${VERSION}"

Var RemoveSettings

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; Every language below is offered, whatever the system's code page; the system's own is the
; preselected one. The uninstaller speaks the language chosen at installation.
!define MUI_LANGDLL_ALLLANGUAGES
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"
!define MUI_FINISHPAGE_RUN "$INSTDIR\sonorift.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.AskRemoveSettings
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The program's ten languages; Portuguese in both variants, so Brazil gets its own.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Portuguese"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString RemoveSettingsQuestion ${LANG_ENGLISH} "Also remove Sonorift's settings from this computer?$\r$\n$\r$\nYour music files are not touched."
LangString RemoveSettingsQuestion ${LANG_GERMAN} "Auch die Einstellungen von Sonorift von diesem Computer entfernen?$\r$\n$\r$\nIhre Musikdateien bleiben unberührt."
LangString RemoveSettingsQuestion ${LANG_FRENCH} "Supprimer aussi les réglages de Sonorift de cet ordinateur ?$\r$\n$\r$\nVos fichiers de musique ne sont pas touchés."
LangString RemoveSettingsQuestion ${LANG_SPANISH} "¿Eliminar también los ajustes de Sonorift de este equipo?$\r$\n$\r$\nSus archivos de música no se tocan."
LangString RemoveSettingsQuestion ${LANG_PORTUGUESE} "Remover também os ajustes do Sonorift deste computador?$\r$\n$\r$\nOs seus ficheiros de música não são alterados."
LangString RemoveSettingsQuestion ${LANG_PORTUGUESEBR} "Remover também os ajustes do Sonorift deste computador?$\r$\n$\r$\nSeus arquivos de música não serão alterados."
LangString RemoveSettingsQuestion ${LANG_ITALIAN} "Rimuovere anche le impostazioni di Sonorift da questo computer?$\r$\n$\r$\nI tuoi file musicali non vengono toccati."
LangString RemoveSettingsQuestion ${LANG_DUTCH} "Ook de instellingen van Sonorift van deze computer verwijderen?$\r$\n$\r$\nUw muziekbestanden blijven ongemoeid."
LangString RemoveSettingsQuestion ${LANG_JAPANESE} "Sonorift の設定もこのコンピューターから削除しますか？$\r$\n$\r$\n音楽ファイルはそのまま残ります。"
LangString RemoveSettingsQuestion ${LANG_KOREAN} "이 컴퓨터에서 Sonorift 설정도 제거하시겠습니까?$\r$\n$\r$\n음악 파일은 그대로 유지됩니다."
LangString RemoveSettingsQuestion ${LANG_TRADCHINESE} "是否也從這台電腦移除 Sonorift 的設定？$\r$\n$\r$\n您的音樂檔案不會受到影響。"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© ${PUBLISHER}"

Function .onInit
    !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Section "Sonorift"
    ; Generated: a CreateDirectory for every folder of the runnable folder (the empty bin\
    ; too) and a File for every file in it, bin\ffmpeg.exe among them.
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    File "/oname=sonorift.ico" "${ICON}"
!ifdef YTDLP
    SetOutPath "$INSTDIR\bin"
    ; A newer copy the program's updater already put there stays.
    SetOverwrite ifnewer
    File "/oname=yt-dlp.exe" "${YTDLP}"
    SetOverwrite on
!endif
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The shortcut's working folder is the current output path.
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\sonorift.exe" "" "$INSTDIR\sonorift.ico" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sonorift.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; The pages save the language only in an interactive installation.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Installer Language" $LANGUAGE
SectionEnd

Function un.onInit
    !insertmacro MUI_UNGETLANGUAGE
    StrCpy $RemoveSettings 0
    ${un.GetParameters} $R0
    ClearErrors
    ${un.GetOptions} $R0 "/REMOVESETTINGS" $R1
    ${IfNot} ${Errors}
        StrCpy $RemoveSettings 1
    ${EndIf}
FunctionEnd

; Asked after the user confirmed the uninstallation, and only when there are settings.
Function un.AskRemoveSettings
    ${If} $RemoveSettings == 1
        Return
    ${EndIf}
    ClearErrors
    EnumRegKey $R0 HKCU "${SETTINGS_KEY}" 0
    ${If} ${Errors}
        Return
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(RemoveSettingsQuestion)" /SD IDNO IDNO keep
    StrCpy $RemoveSettings 1
    keep:
FunctionEnd

; Removes what the program itself put into a tool folder: the updater's yt-dlp.exe and the
; files of its swap.
!macro RemoveToolCopies dir
    Delete "${dir}\yt-dlp.exe"
    Delete "${dir}\yt-dlp.exe.new"
    Delete "${dir}\yt-dlp.exe.bak"
!macroend

; Only what the setup installed, file by file, and folders only once they are empty: anything
; else a user put into the folder stays.
Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !insertmacro RemoveToolCopies "$INSTDIR\bin"
    ${If} "$INSTDIR" != "$LOCALAPPDATA\Programs\Sonorift"
        !insertmacro RemoveToolCopies "${TOOL_DIR}"
        RMDir "${TOOL_DIR}"
        RMDir "$LOCALAPPDATA\Programs\Sonorift"
    ${EndIf}
    Delete "$INSTDIR\sonorift.ico"
    ; Generated: a Delete for every installed file, then an RMDir for every folder, the
    ; deepest first.
    !include "${UNFILES}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} $RemoveSettings == 1
        DeleteRegKey HKCU "${SETTINGS_KEY}"
        DeleteRegKey /ifempty HKCU "Software\Quillon"
    ${EndIf}
SectionEnd
