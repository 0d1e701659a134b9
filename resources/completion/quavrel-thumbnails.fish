# fish completion for quavrel-thumbnails, the Quavrel Thumbnailer's command line

# Pictures of the five kinds, by their extensions in any case, and folders.
function __quavrel_thumbnails_pictures
    set -l token (commandline -ct)
    for file in $token*
        if test -d $file
            printf '%s/\tFolder\n' $file
        else if string match -qir '\.(jpg|jpeg|jpe|jfif|bmp|dib|gif|ico|wmf)$' -- $file
            printf '%s\tPicture\n' $file
        end
    end
end
complete -c quavrel-thumbnails -f -a '(__quavrel_thumbnails_pictures)'

complete -c quavrel-thumbnails -s s -l scale -x -a '10 20 25 30 40 50 60 70 75 80 90 100' -d 'Percent of each picture'
complete -c quavrel-thumbnails -s W -l width -x -d "The thumbnails' width, in the unit of --unit"
complete -c quavrel-thumbnails -s H -l height -x -d "The thumbnails' height, in the unit of --unit"
complete -c quavrel-thumbnails -s u -l unit -x -a 'pixels twips inches centimeters millimeters' -d 'The unit of the width and height'
complete -c quavrel-thumbnails -s k -l keep-proportions -d 'Fit each picture inside W x H with its own proportions'
complete -c quavrel-thumbnails -l dpi -x -d 'Dots per inch that join pixels and the other units'
complete -c quavrel-thumbnails -s r -l recursive -d "Walk the folders' sub-folders too"
complete -c quavrel-thumbnails -s T -l files-from -r -d 'Read more pictures and folders from a list'
complete -c quavrel-thumbnails -s 0 -l null -d 'The names in the list are separated by NUL bytes'
complete -c quavrel-thumbnails -l update -d 'Keep a thumbnail newer than its picture, of the size chosen'
complete -c quavrel-thumbnails -s o -l output -x -a '(__fish_complete_directories)' -d 'Write the thumbnails into this folder'
complete -c quavrel-thumbnails -s j -l jobs -x -d 'Read this many pictures at a time'
complete -c quavrel-thumbnails -l manifest -r -d 'Write a line for each picture to a file'
complete -c quavrel-thumbnails -s q -l quiet -d 'Print nothing but failures'
complete -c quavrel-thumbnails -s v -l verbose -d 'Print a line for each thumbnail written or kept'
complete -c quavrel-thumbnails -s h -l help -d 'Show the help and exit'
complete -c quavrel-thumbnails -s V -l version -d 'Show the version and exit'
