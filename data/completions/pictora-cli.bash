# bash completion for pictora-cli
_pictora_cli() {
  local cur prev
  _init_completion -s 2>/dev/null || { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; }
  case $prev in
    --image) _filedir 2>/dev/null || COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --anchor)
      COMPREPLY=($(compgen -W "top-left top top-right left center right bottom-left bottom bottom-right 0 1 2 3 4 5 6 7 8" -- "$cur"))
      return ;;
    --font)
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(fc-list : family 2>/dev/null | cut -d, -f1 | sort -u)" -- "$cur"))
      return ;;
    --files-from|--preset|--save-preset|--report) _filedir 2>/dev/null || COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "jpeg png webp tiff bmp gif heic avif jxl same" -- "$cur")); return ;;
    --existing) COMPREPLY=($(compgen -W "overwrite skip fail" -- "$cur")); return ;;
    --metadata) COMPREPLY=($(compgen -W "all no-location none" -- "$cur")); return ;;
    --jpeg-path) COMPREPLY=($(compgen -W "auto pixels" -- "$cur")); return ;;
    --shard) COMPREPLY=($(compgen -W "auto" -- "$cur")); return ;;
    --text|--size|--color|--at|--angle|--transparency|--jobs|--memory|--margin|--outline|--shadow|--quality|--name) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--text --image --font --size --bold --italic --underline --strikeout
      --color --anchor --at --tile --angle --transparency --margin --outline --shadow
      --create-target --jobs --memory --open --quiet --report --shard --recursive --files-from --null
      --format --quality --lossless --name --existing --metadata --jpeg-path --preset --save-preset --help --version" -- "$cur"))
    return
  fi
  _filedir 2>/dev/null || COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _pictora_cli pictora-cli
