# zsh -f zsh_complete.zsh COMPLETION_DIR OUTPUT_FILE 'COMMAND LINE'...
# Completes each command line in one interactive zsh on a pseudo-terminal, the way a TAB
# would, and writes the candidates the completion offers to OUTPUT_FILE, each line's
# followed by "<end>".
zmodload zsh/zpty || exit 1
dir=$1 out=$2
shift 2
zpty completing zsh -f -i
zpty -w completing "fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
# A test program of another name, registered as the README says.
zpty -w completing "compdef _runner my_tests"
zpty -w completing "_capture() { compadd() { local -a m; builtin compadd -O m \"\$@\"; print -rl -- \$m >> ${(q)out}; builtin compadd \"\$@\" }; _main_complete; unfunction compadd; print -r -- '<end>' >> ${(q)out} }"
zpty -w completing "zle -C capture complete-word _capture; bindkey '^T' capture"
done=0
for line in "$@"; do
  # ^U empties the line the last completion left.
  zpty -n -w completing $'\x15'"$line"$'\x14'
  (( done += 1 ))
  for i in {1..300}; do
    [[ -f $out ]] && (( $(grep -c '^<end>$' $out) >= done )) && break
    sleep 0.1
  done
done
zpty -d completing
(( $(grep -c '^<end>$' $out) == $# ))
