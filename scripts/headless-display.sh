# Sourced by the test scripts. Without DISPLAY the framework falls back to display :0, which
# the private virtual display of an editor test running in parallel may hold; its shutdown would
# then break other programs' connections. A display number that nothing serves keeps the
# display-less tests display-less; tests that need a display start their own.
display=1000
while [ -e "/tmp/.X11-unix/X${display}" ] || [ -e "/tmp/.X${display}-lock" ]; do
    display=$((display + 1))
done
export DISPLAY=":${display}"
unset display
