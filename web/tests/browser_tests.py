#!/usr/bin/python3
"""The browser version in headless Chromium, against the native programs run headless.

Usage: web/tests/browser_tests.py WWW NATIVE_BUILD
  WWW           the browser version's files (build/web/www)
  NATIVE_BUILD  a native build with vgaintro, vokapp and packer (build/debug)
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import chromium

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WWW = NATIVE = None
FULL_FORM = 'x' + ''.join(f'{answer}{{Tab}}' for answer in ('night owl', 'Ann', '19')) + '{Tab}' * 40


def native(program, *args, cwd=None):
    """Runs a native program headless; returns (exit code, stderr)."""
    exe = os.path.join(NATIVE, program, program)
    done = subprocess.run([exe, '--headless', *args], cwd=cwd, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stderr


def native_dumps(program, *args):
    """The state JSON and screen bytes of a native headless run, and its files."""
    with tempfile.TemporaryDirectory() as d:
        code, _ = native(program, *args, f'--dump-state={d}/state.json', f'--dump-screen={d}/screen.bin', cwd=d)
        with open(f'{d}/state.json') as f:
            state = f.read()
        with open(f'{d}/screen.bin', 'rb') as f:
            screen = f.read()
        files = {}
        for name in os.listdir(d):
            if name not in ('state.json', 'screen.bin'):
                with open(os.path.join(d, name), 'rb') as f:
                    files[name] = f.read()
        return code, state, screen, files


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp()
        # The page and, beside it, data images to play with ?image=.
        for name in os.listdir(WWW):
            os.symlink(os.path.join(WWW, name), os.path.join(cls.root, name))
        cls.downloads = os.path.join(cls.root, 'downloads')
        os.mkdir(cls.downloads)
        cls.site = chromium.Site(cls.root)
        cls.driver = chromium.start(browser_log=True)
        cls.driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.site.close()
        shutil.rmtree(cls.root, ignore_errors=True)

    def open(self, path='', **query):
        self.driver.get_log('browser')  # what earlier pages logged
        self.driver.get(self.site.url + path + ('?' + urllib.parse.urlencode(query) if query else ''))
        self.wait_for('window.vok !== undefined', 10)

    def js(self, expression):
        return self.driver.execute_script('return ' + expression)

    def wait_for(self, expression, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if self.js(expression):
                return
            time.sleep(0.05)
        self.fail(f'{expression} not true within {seconds} s; messages: {self.js("window.vok && window.vok.messages")}')

    def assert_no_errors_logged(self):
        severe = [e for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        self.assertEqual(severe, [])

    def assert_same_end(self, state, screen, expected_state, expected_screen):
        self.assertEqual(json.loads(state), json.loads(expected_state))
        self.assertEqual(state, expected_state)
        self.assertEqual(base64.b64decode(screen), expected_screen)


class VirtualTime(BrowserTest):
    """?virtual=1 runs as headless does: the same frames, the same dumps."""

    def test_the_intro_at_several_moments_equals_headless(self):
        # The DOS screen fading, the entry effect, the scroller with cycling colours.
        for ms in (700, 2500, 20000):
            with self.subTest(ms=ms):
                self.open(program='vgaintro', virtual=1, **{'max-ms': ms})
                self.wait_for('vok.ended()', 60)
                code, state, screen, _ = native_dumps('vgaintro', f'--max-ms={ms}')
                self.assertEqual(self.js('vok.exitCodes'), [code])
                self.assert_same_end(self.js('vok.state()'), self.js('vok.screen()'), state, screen)
                self.assert_no_errors_logged()

    def test_the_intro_ended_by_a_key_script_equals_headless(self):
        self.open(program='vgaintro', virtual=1, keys='{wait:6000}{Esc}')
        self.wait_for('vok.ended()', 60)
        code, state, screen, _ = native_dumps('vgaintro', '--keys={wait:6000}{Esc}')
        self.assertEqual(self.js('vok.exitCodes'), [code])
        self.assertEqual(code, 0)
        self.assert_same_end(self.js('vok.state()'), self.js('vok.screen()'), state, screen)

    def test_a_form_typed_by_a_key_script_gives_the_headless_file(self):
        self.open(program='vokapp', virtual=1, keys=FULL_FORM)
        self.wait_for('vok.ended()', 60)
        code, state, screen, files = native_dumps('vokapp', f'--keys={FULL_FORM}')
        self.assertEqual(code, 0)
        self.assertEqual(self.js('vok.exitCodes'), [0])
        self.assert_same_end(self.js('vok.state()'), self.js('vok.screen()'), state, screen)
        page_files = {name: base64.b64decode(b) for name, b in self.js('vok.files').items()}
        self.assertEqual(page_files, files)
        self.assertIn('NIGHTOWL.19', files)


class RealTime(BrowserTest):
    """The clock of the wall, and key presses as a person makes them."""

    def canvas(self):
        canvas = self.driver.find_element(By.ID, 'screen')
        canvas.click()
        return canvas

    def frames(self):
        return json.loads(self.js('vok.state()') or '{"frames": 0}')['frames']

    def test_keypad_minus_ends_the_intro_and_main_row_minus_does_not(self):
        self.open(program='vgaintro')
        self.wait_for('vok.state() && JSON.parse(vok.state()).frames > 420', 20)  # the show runs
        canvas = self.canvas()
        canvas.send_keys('-')
        frames = self.frames()
        self.wait_for(f'JSON.parse(vok.state()).frames > {frames + 70}', 10)
        self.assertFalse(self.js('vok.ended()'))
        canvas.send_keys(Keys.SUBTRACT)
        self.wait_for('vok.ended()', 20)
        self.assertEqual(self.js('vok.exitCodes'), [0])
        state = json.loads(self.js('vok.state()'))
        self.assertEqual(state['video_mode'], 3)  # the end screen
        self.assert_no_errors_logged()

    def test_a_form_typed_key_by_key_is_downloaded_as_the_headless_file(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.open(program='vokapp')
        canvas = self.canvas()
        canvas.send_keys('x')
        for answer in ('night owl', 'Ann', '19'):
            canvas.send_keys(answer, Keys.TAB)
        ActionChains(self.driver).send_keys(Keys.TAB * 40).perform()
        self.wait_for('vok.ended()', 60)
        self.assertEqual(self.js('vok.exitCodes'), [0])
        path = os.path.join(self.downloads, 'NIGHTOWL.19')
        end = time.time() + 10
        while not os.path.exists(path) and time.time() < end:
            time.sleep(0.1)
        with open(path, 'rb') as f:
            downloaded = f.read()
        _, _, _, files = native_dumps('vokapp', f'--keys={FULL_FORM}')
        self.assertEqual(downloaded, files['NIGHTOWL.19'])
        self.assert_no_errors_logged()

    def test_a_hidden_page_stops_the_clock_and_resumes_without_catching_up(self):
        self.open(program='vgaintro')
        self.wait_for('vok.state() && JSON.parse(vok.state()).frames > 140', 20)
        set_hidden = """Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});
                        document.dispatchEvent(new Event('visibilitychange'));"""
        self.driver.execute_script(set_hidden % 'true')
        time.sleep(0.3)
        hidden_at = self.frames()
        time.sleep(3)
        self.assertLessEqual(self.frames() - hidden_at, 2)  # stood still
        self.driver.execute_script(set_hidden % 'false')
        time.sleep(0.2)
        shown_at = self.frames()
        time.sleep(2)
        # 70 frames a second from where it stood: no burst for the 3 s it was hidden.
        self.assertLess(self.frames() - shown_at, 2.5 * 70)
        self.assertGreater(self.frames() - shown_at, 1.5 * 70)

    def test_ctrl_c_is_ctrl_break(self):
        self.open(program='vokapp')
        canvas = self.canvas()
        canvas.send_keys('x', 'abc')
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('c').key_up(Keys.CONTROL).perform()
        self.wait_for('vok.ended()', 20)
        self.assertEqual(self.js('vok.exitCodes'), [255])
        self.assertEqual(self.js('Object.keys(vok.files)'), [])


class Images(BrowserTest):
    """?image=URL and static sites of another intro."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        showcase = os.path.join(NATIVE, 'vgaintro', 'showcase')
        cls.showcase = showcase
        bad = os.path.join(cls.root, 'bad')
        shutil.copytree(showcase, bad)
        with open(os.path.join(bad, 'picture.bin'), 'r+b') as f:
            f.truncate(1000)
        cls.bad = bad
        cls.site_dir = os.path.join(cls.root, 'site')
        subprocess.run(['bash', os.path.join(ROOT, 'scripts', 'make-site.sh'), WWW,
                        os.path.join(NATIVE, 'tools', 'packer', 'packer'), showcase, cls.site_dir],
                       check=True, capture_output=True)

    def test_another_image_plays_as_with_dash_dash_image(self):
        shutil.copytree(self.showcase, os.path.join(self.root, 'showcase'), dirs_exist_ok=True)
        self.open(program='vgaintro', virtual=1, image='showcase/', **{'max-ms': 8000})
        self.wait_for('vok.ended()', 60)
        code, state, screen, _ = native_dumps('vgaintro', f'--image={self.showcase}', '--max-ms=8000')
        self.assertEqual(self.js('vok.exitCodes'), [code])
        self.assert_same_end(self.js('vok.state()'), self.js('vok.screen()'), state, screen)

    def test_a_refused_image_shows_the_native_message(self):
        self.open(program='vgaintro', image='bad/')
        self.wait_for('vok.ended()', 30)
        code, err = native('vgaintro', f'--image={self.bad}')
        self.assertEqual(self.js('vok.exitCodes'), [code])
        expected = err.strip().replace(self.bad, '/image')
        self.assertEqual(self.driver.find_element(By.ID, 'status').text, expected)

    def test_an_image_that_cannot_be_fetched_is_named(self):
        self.open(program='vgaintro', image='nowhere/')
        self.wait_for('vok.ended()', 30)
        status = self.driver.find_element(By.ID, 'status').text
        self.assertRegex(status, r'^vgaintro: data image refused: cannot fetch http://.*/nowhere/font\.bin: HTTP 404$')

    def test_a_static_site_plays_its_image(self):
        self.assertEqual(sorted(os.listdir(self.site_dir)), ['image', 'index.html', 'page.js', 'vok.js', 'vok.wasm'])
        self.open('site/', virtual=1, **{'max-ms': 8000})
        self.wait_for('vok.ended()', 60)
        code, state, screen, _ = native_dumps('vgaintro', f'--image={self.showcase}', '--max-ms=8000')
        self.assertEqual(self.js('vok.exitCodes'), [code])
        self.assert_same_end(self.js('vok.state()'), self.js('vok.screen()'), state, screen)
        self.assert_no_errors_logged()


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    WWW, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[3:])
