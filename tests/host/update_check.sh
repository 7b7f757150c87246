# Sourced by the host-test scripts: the plug-in under test asks its update service when an
# editor opens. No test reaches the internet, so the data folder's update-check settings name
# a port on this machine that nothing listens on: the request runs and fails at once.
#   ork_local_update_service <data folder>
ork_local_update_service() {
    mkdir -p "$1"
    cat >"$1/ORK8810UpdateCheck.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="updateServiceAddress" val="http://127.0.0.1:9"/>
</PROPERTIES>
XML
}
