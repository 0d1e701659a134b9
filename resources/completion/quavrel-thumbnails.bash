# bash completion for quavrel-thumbnails, the Quavrel Thumbnailer's command line     -*- shell-script -*-

_quavrel_thumbnails()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --scale | -s)
            COMPREPLY=($(compgen -W '10 20 25 30 40 50 60 70 75 80 90 100' -- "$cur"))
            return
            ;;
        --unit | -u)
            COMPREPLY=($(compgen -W 'pixels twips inches centimeters millimeters' -- "$cur"))
            return
            ;;
        --width | -W | --height | -H | --dpi | --jobs | -j)
            return
            ;;
        --output | -o)
            _filedir -d
            return
            ;;
        --files-from | -T | --manifest)
            _filedir
            return
            ;;
    esac

    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--scale= --width= --height= --unit= --keep-proportions --dpi= --recursive
            --files-from= --null --update --output= --jobs= --manifest= --quiet --verbose --help --version' \
            -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # Pictures of the five kinds, and folders.
    _filedir '@(jpg|jpeg|jpe|jfif|bmp|dib|gif|ico|wmf)'
} &&
    complete -F _quavrel_thumbnails quavrel-thumbnails

# ex: filetype=sh
