# bash completion for zep: the options, the mode words after --mode, the two directions after
# --direction and file names after --file and --output.

_zep() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        --mode)
            COMPREPLY=($(compgen -W '加密 解密 兼容加密 兼容解密 encrypt decrypt legacy-encrypt legacy-decrypt' -- "$cur"))
            return
            ;;
        --direction)
            COMPREPLY=($(compgen -W '+ -' -- "$cur"))
            return
            ;;
        --file | --output)
            _filedir
            return
            ;;
        --shift | --text | --input)
            # A number or a text of the user's own: nothing to offer.
            return
            ;;
    esac

    COMPREPLY=($(compgen -W '--mode --shift --direction --text --input --file --output --version --help -h' -- "$cur"))
} &&
    complete -F _zep zep
