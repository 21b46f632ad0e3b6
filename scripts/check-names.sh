#!/usr/bin/env bash
# Lists functions declared in src/ headers whose names break the naming rule (README, "Names"):
# functions are camelCase unless they are the program's established names
# (scripts/names/established.txt), a family's Add<Family>Pages / Check<Family>, or a
# constructor. scripts/names/pending.txt holds older names still to move to camelCase; it
# may only shrink.
set -euo pipefail
top="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
lists="$top/scripts/names"

declared=$(grep -rhoE '^\s*(static |virtual |inline |constexpr |\[\[nodiscard\]\] |explicit )*[A-Za-z_:<>,]+[&*]? +[A-Z][A-Za-z0-9_]*\(' \
               "$top/src" --include='*.h' | sed -E 's/.* ([A-Z][A-Za-z0-9_]*)\($/\1/' | sort -u)
types=$(grep -rhoE '\b(class|struct|using) +[A-Z][A-Za-z0-9_]*' "$top/src" --include='*.h' \
            | awk '{print $2}' | sort -u)
allowed=$( (printf '%s\n' "$types"; sed '/^#/d;/^$/d' "$lists/established.txt" "$lists/pending.txt") | sort -u)

bad=$(comm -23 <(printf '%s\n' "$declared") <(printf '%s\n' "$allowed") \
          | grep -vE '^(Add[A-Za-z0-9]+Pages|Check[A-Za-z0-9]+|Q[A-Z][A-Za-z0-9]*)$' || true)
stale=$(comm -13 <(printf '%s\n' "$declared") <(sed '/^#/d;/^$/d' "$lists/pending.txt" | sort -u) || true)

status=0
if [[ -n "$bad" ]]; then
  echo "These functions should be camelCase (or, if the program's own texts name them, be listed in scripts/names/established.txt):"
  printf '  %s\n' $bad
  status=1
fi
if [[ -n "$stale" ]]; then
  echo "These names are gone; remove them from scripts/names/pending.txt:"
  printf '  %s\n' $stale
  status=1
fi
[[ $status -eq 0 ]] && echo "All function names follow the rule."
exit $status
