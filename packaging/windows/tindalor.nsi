; The Windows installer, made by makensis with VERSION, FILES (the folder
; holding tindalor.exe and its libraries), ICON and OUT defined. For the user alone or for every user (/CurrentUser, /AllUsers;
; silently with /S), with a Start menu entry, an optional start at login
; and an uninstaller listed among the installed programs.
; 64-bit: makensis builds a 32-bit installer unless told, which a 64-bit
; Windows without its 32-bit part cannot run.
Target amd64-unicode
!define APP "Tindalor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
SetCompressor /SOLID lzma

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles


Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${APP}" Program
    SectionIn RO
    SetOutPath "$INSTDIR"
    File /r "${FILES}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\tindalor.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tindalor.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Start at login" Login
    CreateShortcut "$SMSTARTUP\${APP}.lnk" "$INSTDIR\tindalor.exe"
SectionEnd

Section "Uninstall"
    Delete "$SMSTARTUP\${APP}.lnk"
    Delete "$SMPROGRAMS\${APP}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    RMDir /r "$INSTDIR"
SectionEnd

; After the sections, which it names.
Function .onInit
    !insertmacro MULTIUSER_INIT
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/StartAtLogin" $R1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${Login}
    ${EndIf}
FunctionEnd
