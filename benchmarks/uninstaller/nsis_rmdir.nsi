; The baseline of the folder-deletion benchmark: NSIS's own recursive delete, run silently on
; the tree named by TALVO_NSIS_TREE (nothing at all when the variable is empty).
Unicode true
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
