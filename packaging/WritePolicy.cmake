# Runs at installation: writes the polkit policy with one action per helper, each naming
# the helper's path under the prefix being installed to (cmake --install --prefix, cpack).
# Set by the caller: QUOVANE_HELPERS, QUOVANE_PRODUCT_SUBDIR, QUOVANE_POLICY_SOURCE,
# QUOVANE_POLICY_OUTPUT.
set(QUOVANE_INSTALLED_PRODUCT_DIR "${CMAKE_INSTALL_PREFIX}/${QUOVANE_PRODUCT_SUBDIR}")
set(QUOVANE_POLICY_ACTIONS "")
foreach(helper ${QUOVANE_HELPERS})
  file(READ "${QUOVANE_POLICY_SOURCE}/policy/${helper}.xml.in" action)
  string(CONFIGURE "${action}" action @ONLY)
  string(APPEND QUOVANE_POLICY_ACTIONS "${action}\n")
endforeach()
configure_file("${QUOVANE_POLICY_SOURCE}/org.quovane.policy.in" "${QUOVANE_POLICY_OUTPUT}" @ONLY)
