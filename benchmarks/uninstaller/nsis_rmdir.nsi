; The baseline of the folder-deletion benchmark: NSIS's own recursive delete, run silently on
; the tree named by TALVO_NSIS_TREE (nothing at all when the variable is empty).
; Wine here runs 64-bit programs only (no wine32), so the 64-bit stub is used.
Target amd64-unicode
Name "Folder deletion baseline"
OutFile "${OUTPUT}"
RequestExecutionLevel user
SilentInstall silent

Section
    ReadEnvStr $0 TALVO_NSIS_TREE
    StrCmp $0 "" done
    RMDir /r "$0"
done:
SectionEnd
