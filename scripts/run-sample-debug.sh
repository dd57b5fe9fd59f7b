#!/usr/bin/env bash
# The sample game in debug mode, where the debug plug-ins menu opens the
# developer tools.
exec bash "$(dirname "$0")/run-sample.sh" --debug "$@"
