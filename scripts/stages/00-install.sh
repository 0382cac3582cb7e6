# Installs what is missing (skips what is there).
exec bash "$SUITE_ROOT/scripts/install_deps.sh"
